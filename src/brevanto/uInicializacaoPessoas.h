#pragma once
// The start-up steps of the process-wide companies, users, postal-code,
// customers and accounts objects and the station check, and the logon's
// password check, registered with the main data module (dm1). The main
// routine calls RegistrarPassosPessoas once, before it creates Tdm1.
namespace brevanto {

void RegistrarPassosPessoas();

}  // namespace brevanto
