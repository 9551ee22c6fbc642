#pragma once
// Fonts of the engine (internal to the reports layer): the family each form
// font prints in, the Qt font for a device, and text measures in pixels of
// 1/96 in. A family that is not installed raises EReportError.
#include <string>

#include <QFont>

#include "report/PageModel.h"

class QPaintDevice;

namespace report::fonts {

// The installed family a form font prints in (Arial, Tahoma -> Liberation
// Sans; Courier New -> Liberation Mono; others as named). Raises EReportError
// when that family is not installed.
std::string PrintFamily(const std::string& name);
// The Qt font for drawing on a device whose painter is scaled so that one
// unit is one pixel of 1/96 in (logical dpi of the device given).
QFont QtFont(const TFont& f, double deviceDpi);
// Measures at 96 per inch, as the renderers draw.
double TextWidth(const TFont& f, const std::string& text);
double LineHeight(const TFont& f);
double Ascent(const TFont& f);

}  // namespace report::fonts
