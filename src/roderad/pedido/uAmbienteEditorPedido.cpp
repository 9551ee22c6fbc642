/*
 * Builds one TParametrosPedido value out of the company parameters, the current company's record,
 * the application configuration and the station settings. The first two come in as pointers that
 * may be null, while the other two are reached through global accessors. The result is a snapshot:
 * a setting changed afterwards does not reach it until LerParametrosPedido runs again. Each source
 * fills different fields, so the order of the blocks decides nothing.
 */
#include "uAmbienteEditorPedido.h"

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "ov_api/uBundle.h"

namespace roderad {

TParametrosPedido LerParametrosPedido(brevanto::TConfig* config, brevanto::TEmpresas* empresas) {
    TParametrosPedido p;
    // Without a config these fields keep the struct's initialisers, for example mudarPrecoUnit
    // true and comportamentoItensPed "S".
    if (config) {
        brevanto::TConfig& c = *config;
        p.codCliente = c.CodCliente();
        p.metodoArred = c.MetodoArred();
        p.metodoCalcVrICMS = c.MetodoCalcVrICMS();
        p.usaTabelaPrecos = c.UsaTabelaPrecos();
        p.precoAvAuto = c.PrecoAvAuto();
        p.compatPrecos = c.CompatPrecos();
        p.mudarPrecoUnit = c.MudarPrecoUnit();
        p.converterRedPrecoDescPed = c.ConverterRedPrecoDescPed();
        p.maiorDescUnit = c.MaiorDescUnit();
        p.maiorDescGlobal = c.MaiorDescGlobal();
        p.comportamentoItensPed = c.ComportamentoItensPed();
        p.permiteExcluirItemPed = c.PermiteExcluirItemPed();
        p.exigirCorretorPedido = c.ExigirCorretorPedido();
        p.usarSenhaParaVendedor = c.UsarSenhaParaVendedor();
        p.produtoCoringa = c.ProdutoCoringa();
        p.proibirVendaProdDesat = c.ProibirVendaProdDesat();
        p.diasLimiteVendaProdDesat = c.DiasLimiteVendaProdDesat();
        p.venderSemEstoque = c.VenderSemEstoque();
        p.descontoPorPecas = c.DescontoPorPecas();
        p.qtdePecasParaDesconto = c.QtdePecasParaDesconto();
        p.recalcDescUnitNoDescSubTotal = c.RecalcDescUnitNoDescSubTotal();
        p.tipoAlertaFaltaEstoque = c.TipoAlertaFaltaEstoque();
        p.enviarSolicCmpAutoCotacao = c.EnviarSolicCmpAutoCotacao();
        p.modeloTelaSolicitacaoCompra = c.ModeloTelaSolicitacaoCompra();
        p.usaConferenciaWms = c.UsaConferenciaWms();
        p.reservarPedidoNoSalvar = c.ReservarPedidoNoSalvar();
        p.controlarCredito = c.ControlarCredito();
        p.permiteChequesZero = c.PermiteChequesZero();
        p.infEndEntgCupom = c.InfEndEntgCupom();
        // A static call that needs no object, yet it sits in this branch, so without a config the
        // field stays false.
        p.controlaSeparacao = brevanto::TConfig::ControlaSeparacao();
        p.temIntegracaoRendiva = c.TemIntegracaoRendiva();
        p.referenciaOuCodigo = c.ReferenciaOuCodigo();
        p.qtdeDigCodProduto = c.QtdeDigCodProduto();
    }
    // The current company counts as an industry: the IPI boxes and columns show.
    if (empresas && empresas->DataSet().Active() && !empresas->DataSet().IsEmpty())
        p.equiparadaIndustria = empresas->GetEquiparada_Industria();
    // False both when there is no application configuration and when the key is not set in it.
    if (const auto& app = brevanto::ConfiguracaoAplicacao())
        p.permitirCancelarItemSemMotivo =
            app->GetBooleanDef("roderad.permitir_cancelar_item_sem_informar_motivo", false);
    // Read whatever the two pointers hold, so the station values replace the struct's defaults
    // even when both are null.
    const brevanto::TLocalConfig& l = brevanto::LocalConfig();
    p.usarCodBarras = l.UsarCodBarras();
    p.avisarItemRepetidoNoPedido = l.AvisarItemRepetidoNoPedido();
    p.agrupaProdAuto = l.AgrupaProdAuto();
    p.manterCursorNoUltItemPed = l.ManterCursorNoUltItemPed();
    p.precosDigitos = l.PrecosDigitos();
    p.venderItemCom3DecimaisQtde = l.VenderItemCom3DecimaisQtde();
    p.calcularJurosComposto = l.CalcularJurosComposto();
    return p;
}

}  // namespace roderad
