#include "shell/faces.h"

#include "platform/draw.h"
#include "platform/window.h"
#include "shell/settings.h"

#include <algorithm>
#include <vector>

TTF_Font* FONT = nullptr;
TTF_Font* SMALL_FONT = nullptr;

std::string face_file_path() {
    std::string path = "freesansbold.ttf";
    if (char* base = SDL_GetBasePath()) {
        path = std::string(base) + path;
        SDL_free(base);
    }
    return path;
}

// The size values 50 and 30 open the face at 7/10 of them in points: 35 and 21. SDL_ttf
// renders at 72 dpi, so a point is a pixel, and a FONT line comes out 36 pixels high and a
// SMALL_FONT line 22: lines placed 40 to 50 pixels apart never overlap.
TTF_Font* open_face(const std::string& path, int size) {
    return TTF_OpenFont(path.c_str(), size * 7 / 10);
}

// The lines rendered lately, kept: every frame of a round draws its HUD's lines again, and a
// paused one its line too, and shaping and smoothing a line costs many times what copying it
// does. A screen's own lines all fit; the oldest line goes first.
struct KeptLine {
    TTF_Font* font;
    std::string text;
    SDL_Color color;
    SDL_Surface* image;
};
static const size_t MOST_KEPT_LINES = 12;
static std::vector<KeptLine> kept_lines;

static bool same_color(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void close_face(TTF_Font* face) {
    std::erase_if(kept_lines, [face](const KeptLine& line) {
        if (line.font != face) {
            return false;
        }
        SDL_FreeSurface(line.image);
        return true;
    });
    TTF_CloseFont(face);
}

SDL_Surface* kept_line(TTF_Font* font, const std::string& text, SDL_Color color) {
    for (const KeptLine& line : kept_lines) {
        if (line.font == font && line.text == text && same_color(line.color, color)) {
            return line.image;
        }
    }
    SDL_Surface* image = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (image == nullptr) {
        return nullptr;
    }
    if (kept_lines.size() == MOST_KEPT_LINES) {
        SDL_FreeSurface(kept_lines.front().image);
        kept_lines.erase(kept_lines.begin());
    }
    kept_lines.push_back({font, text, color, image});
    return image;
}

SDL_Surface* render_text(TTF_Font* font, const std::string& text, SDL_Color color) {
    SDL_Surface* line = kept_line(font, text, color);
    return line != nullptr ? SDL_DuplicateSurface(line) : nullptr;
}

// Lines come from render_text: 32-bit pixels with an alpha channel.
bool has_ink(SDL_Surface* line) {
    Uint32 alpha = line->format->Amask;
    bool found = false;
    SDL_LockSurface(line);
    for (int y = 0; y < line->h && !found; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(line->pixels) + y * line->pitch);
        found =
            std::any_of(row, row + line->w, [alpha](Uint32 pixel) { return (pixel & alpha) != 0; });
    }
    SDL_UnlockSurface(line);
    return found;
}

void draw_text_centred(TTF_Font* font, const std::string& text, SDL_Color color, int y) {
    SDL_Surface* line = kept_line(font, text, color);
    draw_image(line, WIDTH / 2 - line->w / 2, y);
}

int draw_title(const std::string& text) {
    SDL_Surface* title = kept_line(FONT, text, BLACK);
    int top = HEIGHT / 2 - title->h;
    draw_image(title, WIDTH / 2 - title->w / 2, top);
    return top;
}
