# SPDX-FileCopyrightText: 2027 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""What the game shows, from the scene it draws from
(src/presentation/scene.h), through the build's print_timeline --scene
(DUNMARROW_TIMELINE): its texts and their places, the intro's rests, the
colours, the game-over box's words and the play position. Read once a
process, at import; nothing here is a copy."""

import json
import subprocess

from .timeline import timeline_bin

SCENE = json.loads(subprocess.run([timeline_bin(), "--scene"], capture_output=True,
                                  check=True).stdout)

TITLE_CARD = [(t["x"], t["y"], t["text"]) for t in SCENE["title_card"]]
COUNTDOWN = [(t["x"], t["y"], t["text"]) for t in SCENE["countdown"]]
# Each screen of the intro with how long it stays: the title card, then each
# countdown word.
INTRO_RESTS = ([(SCENE["title_card_rest"], "the title card")]
               + [(SCENE["countdown_word_rest"], text) for _, _, text in COUNTDOWN])
INTRO_SCREENS = len(INTRO_RESTS)
INTRO_SECONDS = sum(seconds for seconds, _ in INTRO_RESTS)
LAST_REST = INTRO_RESTS[-1][0]  # on the last word, before play
FONT_NAME = SCENE["font"]["file"]  # where the game looks for its font
PLAY_POSITION = tuple(SCENE["play_position"])  # where the window moves once the intro is over
# The colours, as (r, g, b).
COLOURS = {name: tuple(rgb) for name, rgb in SCENE["colours"].items()}
TITLE_RED, GROUND_GREEN = COLOURS["title_red"], COLOURS["ground_green"]
PLAYER_RED, DROP_BLUE = COLOURS["player_red"], COLOURS["drop_blue"]
# The game-over box's title, heading and text.
GAME_OVER_BOX = [SCENE["game_over_box"][part] for part in ("title", "heading", "text")]
BOX_TITLE = GAME_OVER_BOX[0]
