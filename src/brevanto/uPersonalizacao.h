#pragma once
// What each customer-personalization number (TConfig::CodCliente, the
// "cod_cliente" setting) turns on, named: code tests these predicates, never
// the bare numbers. Each takes the number, so it serves wherever the number
// comes from (the configuration, the products' context, the logon's surroundings).
namespace brevanto::personalizacao {

// The customer's salesperson is locked on the order (with the setting
// "travar_vdr_cliente").
constexpr bool TravaVendedorDoCliente(int cod) { return cod == 2 || cod == 3 || cod == 8; }
// Prices come from the price tables (with the setting "usa_tabela_precos").
constexpr bool UsaTabelaPrecos(int cod) { return cod == 2; }
// A card payment form needs its card administrator and its card brand.
constexpr bool ExigeAdministradoraDoCartao(int cod) { return cod == 4; }
// Reversing an order reserves its items again without checking the stock.
constexpr bool ReservaSemValidarEstoque(int cod) { return cod == 4 || cod == 10; }
// The logon offers the change-password and forgot-password links whatever
// the program's version.
constexpr bool LinksDeSenhaNoLogon(int cod) { return cod == 4; }
// Sector control keeps no twin stock rows for the sectors (no "Estoque
// Inicial" copy per sector).
constexpr bool SemEstoqueGemeoPorSetor(int cod) { return cod == 6; }
// A new product takes the next free code of the register when saved.
constexpr bool ProximoCodigoLivreAoGravar(int cod) { return cod == 5; }
// A bar code is checked against the products' references as well.
constexpr bool CodigoDeBarrasPorReferencia(int cod) { return cod == 33; }
// The commission invoices print the projection of instalment commissions.
constexpr bool DemonstrativoComissoesParceladas(int cod) { return cod == 40; }

// The main window's menu: service orders are offered.
constexpr bool OfereceServicos(int cod) { return cod == 4; }
// The main window's menu: "Ca&ncelar DAV" is hidden.
constexpr bool OcultaCancelarDAV(int cod) { return cod == 3; }
// Warranty orders are offered (the menu entry "Garantia").
constexpr bool OfereceGarantia(int cod) { return cod == 17; }
// The main window's menu: the content-label dialog is offered.
constexpr bool OfereceEtiquetasConteudo(int cod) { return cod == 10 || cod == 22; }

}  // namespace brevanto::personalizacao
