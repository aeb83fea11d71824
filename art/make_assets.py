"""Regenerates every file under assets/ (pictures and sounds), and under
packaging/icons/ the desktop icon at the icon theme's sizes and the Windows
program's icon.

    /usr/bin/python3 art/make_assets.py

All randomness is seeded, so running it again gives the same pictures and
the same audio samples."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import backgrounds  # noqa: E402
import effects      # noqa: E402
import music        # noqa: E402
import sprites      # noqa: E402
import synth        # noqa: E402


def main():
    out = os.path.join(os.path.dirname(HERE), 'assets')
    for sub in ('vexlo', 'bird', 'gas', 'sounds'):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    snd = os.path.join(out, 'sounds')

    print('sprites...')
    sprites.make_all(out)
    icons = os.path.join(os.path.dirname(HERE), 'packaging', 'icons')
    os.makedirs(icons, exist_ok=True)
    sprites.make_icons(icons)
    sprites.make_windows_icon(icons)
    print('backgrounds...')
    backgrounds.make_all(out)
    print('sound effects...')
    synth.write_mp3(os.path.join(snd, 'menu_sound.mp3'), effects.blip())
    synth.write_wav(os.path.join(snd, 'win.wav'), effects.win_jingle())
    synth.write_wav(os.path.join(snd, 'lose.wav'), effects.lose_jingle())
    print('soundtrack...')
    synth.write_mp3(os.path.join(snd, 'soundtrack.mp3'), music.render())
    print('done')


if __name__ == '__main__':
    main()
