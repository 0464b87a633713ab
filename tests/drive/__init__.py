# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""What drives the real game for the tests and the benchmarks, on the
desktop and in the browser, in one vocabulary: a desktop Game and a web
Page both have keys(), box_x(), message_box() and wait_for_message_box()
(the box's id, or None), look_at_intro(), let_the_intro_go(),
wait_for_play(), hold_right_from_start(), state_seen() and
wait_for_exit() (the exit status, a number), and watch_intro() watches
either.

  waits             wait_until and its Timeout, sh and run for the tools
  xserver           a private Xvfb: geometry, keys, pixels
  desktop_sessions  GNOME Shell, mutter and KWin sessions in its place
  pictures          a Picture, and the box, drops, ground and text in it
  timeline, scene   the rules' own facts and what the game shows, from
                    print_timeline
  game              the desktop game; game_case its test case
  windows           the Windows zip in a fresh Wine prefix
  intro             the intro's screens and rests
  web_server        the web zip served as a portal serves it
  web_page          the game's page in a browser; web_case its test case
  engines           the browser engines behind one interface, one module
                    each (engine_*), Firefox's over bidi

The tests and bench/ import it with tests/ on PYTHONPATH, which ctest and
scripts/bench set.
"""
