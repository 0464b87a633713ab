// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

/* The FreeType modules the Windows and web builds register: the TrueType
 * driver, the sfnt tables it reads and the smooth renderer. The other
 * drivers (BDF, PCF, Type 1, CFF and the rest), the hinters and renderers
 * the game never uses are then not linked: less code that reads untrusted
 * bytes, and a smaller download.
 */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
