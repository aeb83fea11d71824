// The game's picture scaled and converted into a rectangle of another surface: whole-pixel
// blocks where the scale allows, else pixman, with SDL's copy for formats pixman lacks.
#include "platform/scaling.h"

#include "platform/geometry.h"

#include <algorithm>
#include <cstring>
#include <pixman.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool is_drawing_format(Uint32 format) {
    return format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888 ||
           format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// pixman's name for a format it reads and writes as SDL lays it out, or 0 for none. Windows
// on 16-bit screens have RGB565; 30-bit deep colour is ARGB2101010, or under SDL 3 a 2101010
// format of its own that SDL 2 has no name for, known here by its masks. Such a window is
// always written by pixman: SDL 3's own copy into a 10-bit format takes it for HDR and turns
// the game's white into a dim grey.
static pixman_format_code_t pixman_format(const SDL_PixelFormat* format) {
    switch (format->format) {
    case SDL_PIXELFORMAT_XRGB8888:
        return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_ARGB8888:
        return PIXMAN_a8r8g8b8;
    case SDL_PIXELFORMAT_XBGR8888:
        return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_ABGR8888:
        return PIXMAN_a8b8g8r8;
    case SDL_PIXELFORMAT_RGB565:
        return PIXMAN_r5g6b5;
    case SDL_PIXELFORMAT_BGR565:
        return PIXMAN_b5g6r5;
    case SDL_PIXELFORMAT_XRGB1555:
        return PIXMAN_x1r5g5b5;
    case SDL_PIXELFORMAT_ARGB2101010:
        return PIXMAN_a2r10g10b10;
    default:
        break;
    }
    if (format->BitsPerPixel != 32 || format->Gmask != 0x000FFC00) {
        return pixman_format_code_t(0);
    }
    if (format->Rmask == 0x3FF00000 && format->Bmask == 0x000003FF) {
        return format->Amask != 0 ? PIXMAN_a2r10g10b10 : PIXMAN_x2r10g10b10;
    }
    if (format->Rmask == 0x000003FF && format->Bmask == 0x3FF00000) {
        return format->Amask != 0 ? PIXMAN_a2b10g10r10 : PIXMAN_x2b10g10r10;
    }
    return pixman_format_code_t(0);
}

// Whether pixman reads and writes a surface's pixels: a format it knows, in rows that start
// on whole 32-bit words.
static bool pixman_takes(SDL_Surface* surface) {
    return pixman_format(surface->format) != 0 && surface->pitch % 4 == 0;
}

// pixman's view of a surface's pixels, or nullptr where pixman cannot take it.
static pixman_image_t* pixman_image_of(SDL_Surface* surface) {
    if (!pixman_takes(surface)) {
        return nullptr;
    }
    return pixman_image_create_bits(pixman_format(surface->format), surface->w, surface->h,
                                    static_cast<uint32_t*>(surface->pixels), surface->pitch);
}

// What pixman's image over a surface depends on: its pixels and how they are laid out.
struct PixelsSeen {
    void* pixels;
    Uint32 format;
    int w;
    int h;
    int pitch;
};

// The scaling pixman last set up: its images over the two surfaces, with the scale and the
// filter set. Every frame scales `screen` into the same place of the same window surface
// until that surface is taken anew, so the images are kept from frame to frame and made again
// only when anything they depend on changes; the filter follows from the sizes and the place.
struct PixmanScaling {
    PixelsSeen from;
    PixelsSeen into;
    SDL_Rect place;
    pixman_image_t* source;
    pixman_image_t* target;
};
static PixmanScaling scaling = {};

static PixelsSeen pixels_seen(SDL_Surface* surface) {
    return {surface->pixels, surface->format->format, surface->w, surface->h, surface->pitch};
}

static bool same_pixels(PixelsSeen a, PixelsSeen b) {
    return a.pixels == b.pixels && a.format == b.format && a.w == b.w && a.h == b.h &&
           a.pitch == b.pitch;
}

void forget_scaling() {
    for (pixman_image_t* image : {scaling.source, scaling.target}) {
        if (image != nullptr) {
            pixman_image_unref(image);
        }
    }
    scaling = {};
}

// Sets up pixman to scale and convert `from` whole into `place` of `into`: nearest pixel at a
// whole factor, where it gives each pixel a block of its own colour, else bilinear, as the
// backgrounds are stretched, so that text stays readable in a smaller window and smooth in a
// larger one.
static bool prepare_scaling(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    forget_scaling();
    scaling = {pixels_seen(from), pixels_seen(into), place, pixman_image_of(from),
               pixman_image_of(into)};
    bool made = scaling.source != nullptr && scaling.target != nullptr;
    if (made && (place.w != from->w || place.h != from->h)) {
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(from->w) / place.w),
                                    pixman_double_to_fixed(double(from->h) / place.h));
        bool whole = whole_factor(from, place) > 0;
        made = pixman_image_set_transform(scaling.source, &scale) != 0 &&
               pixman_image_set_filter(scaling.source,
                                       whole ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                                       nullptr, 0) != 0;
        pixman_image_set_repeat(scaling.source, PIXMAN_REPEAT_PAD);
    }
    if (!made) {
        forget_scaling();
        SDL_SetError("pixman cannot scale %s into %s", SDL_GetPixelFormatName(from->format->format),
                     SDL_GetPixelFormatName(into->format->format));
    }
    return made;
}

// Scales and converts `from` into `area` of `place` of `into` with pixman, `area` being in
// the place's own coordinates: the same transform as for the whole place, only clipped, so
// that every pixel drawn is the one a whole scaling draws. Set up anew only when the
// surfaces or the place differ from the frame before.
static bool pixman_scale(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect area) {
    bool same = scaling.source != nullptr && same_pixels(scaling.from, pixels_seen(from)) &&
                same_pixels(scaling.into, pixels_seen(into)) &&
                SDL_RectEquals(&scaling.place, &place);
    if (!same && !prepare_scaling(from, into, place)) {
        return false;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, scaling.source, nullptr, scaling.target, area.x, area.y,
                             0, 0, place.x + area.x, place.y + area.y, area.w, area.h);
    return true;
}

// Fullscreen on a 3840x2160 screen scales the picture by exactly 9/4 (1280x960 into
// 2880x2160), with pixman's bilinear filter, over only the areas that changed: in a late round
// that scaling is most of what a frame costs. Where the processor has SSE2 (every x86-64
// one), the scaling at 9/4 between the game's 32-bit formats is done here instead, giving
// exactly pixman's pixels at less cost: each target row first blends its two picture rows
// once per picture column (4 of them for every 9 target columns) and lays each column's sums
// beside the next one's, so that each target pixel is then one multiply-add of such a pair
// with its column's weights. pixman reads the picture at the centre of each target pixel
// mapped back through its 16.16 fixed-point scale, and weighs the two pixels either side in
// 1/128ths; its scale, 29127/65536, falls just short of 4/9, so its weights do not quite
// repeat every 9 pixels (they drift by one 1/128th across the picture): the taps below hold
// each column's and each row's own, computed once for the picture's size.
constexpr int WEIGHT_BITS = 7; // pixman's bilinear weights, in 1/128ths
constexpr int WEIGHT_ONE = 1 << WEIGHT_BITS;

// Where each target pixel of a place reads the picture, along one axis: the picture's pixel
// at or before its sample point (-1 before the first) and the weight of the one after it.
struct Taps {
    std::vector<int> first;
    std::vector<int> weight;
};

// What each pixel of a place of one size reads of a picture of another.
struct BilinearTaps {
    SDL_Point from_size;
    SDL_Point place_size;
    Taps columns;
    Taps rows;
    // Per target column: where its pair of column sums lies in `pairs`, and its two weights
    // as the multiply-add takes them, four times over.
    std::vector<int> pair_at;
    std::vector<Uint32> pair_weights;
    // One target row's pairs: for each picture column from the one before the picture to the
    // last, its sums of the two picture rows (at most 255 x 128 a channel) and the next
    // column's, channel by channel side by side: pixman's PAD repeat reads the edge columns
    // beyond the edges.
    std::vector<Uint16> pairs;
};
static BilinearTaps taps = {};

// pixman's sample point of target pixel `i` along an axis scaled by `scale`, in 16.16 fixed
// point, as its bilinear paths take it: the pixel's centre mapped back into the picture, less
// half a pixel. Mapping the centre of one pixel gives the same point as stepping to it.
static pixman_fixed_t sample_point(pixman_fixed_t scale, int i) {
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, scale, scale);
    pixman_fixed_t centre = pixman_int_to_fixed(i) + pixman_fixed_1 / 2;
    pixman_vector_t point = {{centre, centre, pixman_fixed_1}};
    pixman_transform_point_3d(&transform, &point);
    return point.vector[0] - pixman_fixed_1 / 2;
}

// The taps of `to` target pixels reading a picture `from` long, with the same scale as
// prepare_scaling gives pixman, and `extra` more copies of the last so that whole groups of
// four may be read past a place's end.
static Taps axis_taps(int from, int to, int extra) {
    pixman_fixed_t scale = pixman_double_to_fixed(double(from) / to);
    Taps axis;
    for (int i = 0; i < to + extra; ++i) {
        pixman_fixed_t point = sample_point(scale, std::min(i, to - 1));
        axis.first.push_back(pixman_fixed_to_int(point));
        axis.weight.push_back((point >> (16 - WEIGHT_BITS)) & (WEIGHT_ONE - 1));
    }
    return axis;
}

static void prepare_taps(SDL_Point from_size, SDL_Point place_size) {
    if (taps.from_size.x == from_size.x && taps.from_size.y == from_size.y &&
        taps.place_size.x == place_size.x && taps.place_size.y == place_size.y) {
        return;
    }
    taps.from_size = from_size;
    taps.place_size = place_size;
    taps.columns = axis_taps(from_size.x, place_size.x, 3);
    taps.rows = axis_taps(from_size.y, place_size.y, 0);
    taps.pair_at.clear();
    taps.pair_weights.clear();
    for (size_t x = 0; x < taps.columns.first.size(); ++x) {
        int weight = taps.columns.weight[x];
        taps.pair_at.push_back(8 * (taps.columns.first[x] + 1));
        taps.pair_weights.insert(taps.pair_weights.end(), 4,
                                 Uint32(weight << 16 | (WEIGHT_ONE - weight)));
    }
    taps.pairs.assign(size_t(from_size.x + 2) * 8, 0);
}

static void forget_taps() {
    taps = {};
}

// Whether the two drawing formats hold red where the other holds blue.
static bool swapped_order(Uint32 a, Uint32 b) {
    auto rgb = [](Uint32 f) {
        return f == SDL_PIXELFORMAT_XRGB8888 || f == SDL_PIXELFORMAT_ARGB8888;
    };
    return rgb(a) != rgb(b);
}

bool kernel_scales(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
#if defined(__SSE2__)
    return is_drawing_format(from->format->format) && is_drawing_format(into->format->format) &&
           from->pitch % 4 == 0 && into->pitch % 4 == 0 && place.w * 4 == from->w * 9 &&
           place.h * 4 == from->h * 9;
#else
    (void)from;
    (void)into;
    (void)place;
    return false;
#endif
}

#if defined(__SSE2__)
// The two picture rows one target row blends, the bottom one weighing `bottom_weight`/128;
// `swap` exchanges red and blue, for a target of the other order.
struct RowBlend {
    const Uint8* top;
    const Uint8* bottom;
    __m128i top_weight;
    __m128i bottom_weight;
    bool swap;
};

// The blended sums of the pixels in the low halves of `top` and `bottom`: 16-bit channels.
static __m128i sums_of(const RowBlend& row, __m128i top, __m128i bottom) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), row.top_weight),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), row.bottom_weight));
    if (row.swap) {
        sum = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sum, _MM_SHUFFLE(3, 0, 1, 2)),
                                  _MM_SHUFFLE(3, 0, 1, 2));
    }
    return sum;
}

// The sums of picture columns c and c + 1.
static __m128i two_columns(const RowBlend& row, int c) {
    return sums_of(row, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.top + 4 * c)),
                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.bottom + 4 * c)));
}

// The sums of picture column c alone, in the low half.
static __m128i one_column(const RowBlend& row, int c) {
    Uint32 top = 0;
    Uint32 bottom = 0;
    std::memcpy(&top, row.top + 4 * c, 4);
    std::memcpy(&bottom, row.bottom + 4 * c, 4);
    return sums_of(row, _mm_cvtsi32_si128(int(top)), _mm_cvtsi32_si128(int(bottom)));
}

// Stores the pair of column c: the sums in the low halves of `left` (column c) and `right`
// (column c + 1), channel by channel side by side.
static void store_pair(Uint16* pairs, int c, __m128i left, __m128i right) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + 8 * (c + 1)),
                     _mm_unpacklo_epi16(left, right));
}

// The pairs of picture columns `lowest` to `highest` - 1 of one target row, for a picture
// `columns` wide: the columns beyond its edges repeat the edge's.
static void blend_rows(const RowBlend& row, int lowest, int highest, int columns, Uint16* pairs) {
    if (lowest < 0) {
        __m128i edge = one_column(row, 0);
        store_pair(pairs, -1, edge, edge);
    }
    if (highest >= columns) {
        __m128i edge = one_column(row, columns - 1);
        store_pair(pairs, columns - 1, edge, edge);
    }
    int low = std::max(lowest, 0);
    int high = std::min(highest, columns - 1);
    __m128i previous = _mm_setzero_si128();
    int c = low;
    for (; c < high; c += 2) {
        __m128i both = two_columns(row, c);
        __m128i second = _mm_srli_si128(both, 8);
        if (c > low) {
            store_pair(pairs, c - 1, previous, both);
        }
        store_pair(pairs, c, both, second);
        previous = second;
    }
    if (c == high && c > low) {
        store_pair(pairs, c - 1, previous, one_column(row, c));
    }
}

// One target pixel: its pair of column sums blended with its weights and brought back to 8
// bits, rounding down as pixman does: four 32-bit channels.
static __m128i blend_pair(const Uint16* pair, const Uint32* weights) {
    __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair));
    __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    return _mm_srli_epi32(_mm_madd_epi16(sums, both), 2 * WEIGHT_BITS);
}

// `count` target pixels of one row from the row's pairs, four at a time, with `alpha` set in
// each (an opaque alpha for a target that has one when the picture has none).
static void blend_columns(const Uint16* pairs, const int* pair_at, const Uint32* weights, int count,
                          __m128i alpha, Uint32* out) {
    for (int x = 0; x < count; x += 4) {
        __m128i a = blend_pair(pairs + pair_at[x], weights + 4 * x);
        __m128i b = blend_pair(pairs + pair_at[x + 1], weights + 4 * x + 4);
        __m128i c = blend_pair(pairs + pair_at[x + 2], weights + 4 * x + 8);
        __m128i d = blend_pair(pairs + pair_at[x + 3], weights + 4 * x + 12);
        __m128i four =
            _mm_or_si128(_mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)), alpha);
        if (count - x >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
        } else {
            Uint32 last[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), four);
            std::memcpy(out + x, last, size_t(count - x) * 4);
        }
    }
}

// Scales `from` into `area` of `place` of `into` (the area in the place's coordinates), as
// pixman's bilinear filter with PAD repeat scales it: every pixel computed from where it lies
// in the place alone, so a part draws exactly what the whole draws there.
static void kernel_scale(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect area) {
    prepare_taps({from->w, from->h}, {place.w, place.h});
    // The picture columns the area reads, from the one before the picture to the one after.
    int lowest = taps.columns.first[size_t(area.x)];
    int highest = taps.columns.first[size_t(area.x + area.w - 1)] + 1;
    bool opaque = SDL_ISPIXELFORMAT_ALPHA(into->format->format) &&
                  !SDL_ISPIXELFORMAT_ALPHA(from->format->format);
    __m128i alpha = _mm_set1_epi32(opaque ? int(into->format->Amask) : 0);
    RowBlend row = {nullptr, nullptr, _mm_setzero_si128(), _mm_setzero_si128(),
                    swapped_order(from->format->format, into->format->format)};
    const Uint8* pixels = static_cast<const Uint8*>(from->pixels);
    for (int y = area.y; y < area.y + area.h; ++y) {
        int first = taps.rows.first[size_t(y)];
        int weight = taps.rows.weight[size_t(y)];
        row.top = pixels + std::clamp(first, 0, from->h - 1) * from->pitch;
        row.bottom = pixels + std::clamp(first + 1, 0, from->h - 1) * from->pitch;
        row.top_weight = _mm_set1_epi16(short(WEIGHT_ONE - weight));
        row.bottom_weight = _mm_set1_epi16(short(weight));
        blend_rows(row, lowest, highest, from->w, taps.pairs.data());
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(into->pixels) +
                                                (place.y + y) * into->pitch) +
                      place.x + area.x;
        blend_columns(taps.pairs.data(), taps.pair_at.data() + area.x,
                      taps.pair_weights.data() + 4 * size_t(area.x), area.w, alpha, out);
    }
}
#endif

// Each pixel of `part` of `from` as a k x k block of `place` in `into`, both of one 32-bit
// format: each row is written expanded once, then copied k - 1 times below itself. The
// pixels are read and written as whole 32-bit words, so both surfaces' rows must start on
// whole words (pitches that are multiples of 4, see can_expand), and `place` must lie within
// `into` and `part` within `from`: nothing here clips.
static void expand_whole(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, int k,
                         SDL_Rect part) {
    size_t row_bytes = size_t(part.w) * size_t(k) * 4;
    for (int row = part.y; row < part.y + part.h; ++row) {
        const Uint32* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                           row * from->pitch) +
                           part.x;
        Uint8* first = static_cast<Uint8*>(into->pixels) + (place.y + row * k) * into->pitch +
                       (place.x + part.x * k) * 4;
        Uint32* out = reinterpret_cast<Uint32*>(first);
        if (k == 1) {
            std::memcpy(out, in, row_bytes);
        } else if (k == 2) {
            for (int x = 0; x < part.w; ++x) {
                out[2 * x] = out[2 * x + 1] = in[x];
            }
        } else if (k == 3) {
            for (int x = 0; x < part.w; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            }
        } else {
            for (int x = 0; x < part.w; ++x) {
                std::fill_n(out + k * x, k, in[x]);
            }
        }
        for (int copy = 1; copy < k; ++copy) {
            std::memcpy(first + copy * into->pitch, first, row_bytes);
        }
    }
}

// The picture scaled in `from`'s format at the size of `place`, for a window whose format
// pixman does not write; kept from frame to frame, and made again when the size changes.
static SDL_Surface* scaled_apart = nullptr;

static void drop_scaled_apart() {
    SDL_FreeSurface(scaled_apart);
    scaled_apart = nullptr;
}

static SDL_Surface* scaled_apart_for(SDL_Surface* from, SDL_Rect place) {
    if (scaled_apart != nullptr && (scaled_apart->w != place.w || scaled_apart->h != place.h ||
                                    scaled_apart->format->format != from->format->format)) {
        drop_scaled_apart();
    }
    if (scaled_apart == nullptr) {
        scaled_apart =
            SDL_CreateRGBSurfaceWithFormat(0, place.w, place.h, 32, from->format->format);
        if (scaled_apart != nullptr) {
            SDL_SetSurfaceBlendMode(scaled_apart, SDL_BLENDMODE_NONE);
        }
    }
    return scaled_apart;
}

void release_scaling() {
    forget_scaling();
    drop_scaled_apart();
    forget_taps();
}

int whole_factor(SDL_Surface* from, SDL_Rect place) {
    int k = place.w / from->w;
    return k >= 1 && place.w == k * from->w && place.h == k * from->h ? k : 0;
}

// Whether expand_whole may draw `from` into `into`: one 32-bit format, rows on whole words.
static bool can_expand(SDL_Surface* from, SDL_Surface* into) {
    return from->format->format == into->format->format && from->format->BytesPerPixel == 4 &&
           from->pitch % 4 == 0 && into->pitch % 4 == 0;
}

static bool lies_within(SDL_Rect place, SDL_Surface* surface) {
    return place.x >= 0 && place.y >= 0 && place.x + place.w <= surface->w &&
           place.y + place.h <= surface->h;
}

bool scale_picture(SDL_Surface* from, SDL_Surface* into, SDL_Rect place) {
    return scale_picture_part(from, into, place, {0, 0, from->w, from->h});
}

bool scale_picture_part(SDL_Surface* from, SDL_Surface* into, SDL_Rect place, SDL_Rect part) {
    if (place.w <= 0 || place.h <= 0) {
        return true;
    }
    if (!lies_within(place, into)) {
        return SDL_SetError("the picture's place %dx%d at %d,%d lies outside a %dx%d surface",
                            place.w, place.h, place.x, place.y, into->w, into->h) == 0;
    }
    SDL_Rect whole = {0, 0, from->w, from->h};
    if (!SDL_IntersectRect(&part, &whole, &part)) {
        return true;
    }
    int k = whole_factor(from, place);
    if (k > 0 && can_expand(from, into)) {
        expand_whole(from, into, place, k, part);
        return true;
    }
    SDL_Rect area = part_in_place(part, {from->w, from->h}, place);
    area.x -= place.x;
    area.y -= place.y;
#if defined(__SSE2__)
    if (kernel_scales(from, into, place)) {
        kernel_scale(from, into, place, area);
        return true;
    }
#endif
    if (pixman_takes(into)) {
        return pixman_scale(from, into, place, area);
    }
    // A format pixman does not write, or rows that do not start on whole words: scaled in the
    // game's format first, then converted by SDL's copy.
    SDL_Surface* scaled = scaled_apart_for(from, place);
    SDL_Rect target = {place.x + area.x, place.y + area.y, area.w, area.h};
    return scaled != nullptr && pixman_scale(from, scaled, {0, 0, place.w, place.h}, area) &&
           SDL_BlitSurface(scaled, &area, into, &target) == 0;
}
