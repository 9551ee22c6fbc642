#pragma once
// The texts of the run-time and data layers as staff read them.
//
// The run-time layer (conversion errors: "'abc' is not a valid floating point
// value for field 'X'", "'31/02/2020' is not a valid date"), the dataset layer
// ("Field 'X' cannot be modified", "Field 'X' must have a value", "Update
// Failed", "Record not found or changed by another user") and the database
// server (a unique or foreign key refused, a text too long for its column, an
// update conflict, a lost connection) keep their own English texts for their
// callers and logs. Where a text is shown to staff (the error box of the
// application-wide handler, every message box of the dialog service, the grid
// editors through them) it passes through TextoParaEquipe, which puts each of
// those texts into a Portuguese sentence about what was typed or done, and
// leaves every other text as it is. A server's message is replaced from its
// first line on (its detail lines name constraints and columns), so a text a
// caller put before it ("Erro aplicando alterações: ...") stays.
//
// Widget-free: the dialog service's library holds it.
#include <string>

namespace ui {

std::string TextoParaEquipe(const std::string& texto);

}  // namespace ui
