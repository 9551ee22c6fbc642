#pragma once
// Drawing a page of the model with a QPainter (internal to the reports layer).
#include "report/PageModel.h"

class QPainter;

namespace report {

// Draws the page with the painter's current transform, where one unit must be
// one pixel of 1/96 in; deviceDpi is the device's logical resolution (fonts
// are sized for it). Texts are drawn whole, never clipped.
void DrawPage(QPainter& painter, const TReportPage& page, double deviceDpi);

}  // namespace report
