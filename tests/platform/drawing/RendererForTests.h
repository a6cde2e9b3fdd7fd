// The renderer and the Cairo drawing behind the window server's pointer test, for the tests of
// areas above the platform that check real pixels (alpha probes, PNG snapshots) of their windows,
// and the real fonts for texts measured as they are drawn.
//
//     platform::CairoDrawingInstalled drawing;              // windowAt reads rendered pixels
//     const double alpha = platform::Renderer::alphaAt(*panel, {12, 4});
//     const platform::PangoFonts fonts;                      // widths of the drawn text
#pragma once

#include "platform/drawing/PangoFonts.h"
#include "platform/drawing/Renderer.h"
