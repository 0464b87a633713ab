// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

/* Given to every FreeType source of the Windows and web builds (-imacros):
 * FreeType takes its options and its list of modules from the headers these
 * name, the way its docs/CUSTOMIZE describes, so its own files stay as they
 * are (but for Debian's patches).
 */
#define FT_CONFIG_OPTIONS_H <ft-options.h>
#define FT_CONFIG_MODULES_H <ft-modules.h>
