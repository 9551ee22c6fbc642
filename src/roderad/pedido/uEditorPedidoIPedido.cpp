// TVisaoPedido: the order being entered as the printing models see it (IPedido).
#include "uEditorPedido.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uComprasIntf.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uDescontos.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uServicoValidador.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

#include "uEditorPedidoInterno.h"

namespace roderad {

using namespace editor_pedido;

// ---- IPedido ----------------------------------------------------------------------------------------

const TClientePedido* TVisaoPedido::GetClientes() {
    // Null stands for an order with no client yet, so the caller has to test the pointer before
    // reading through it.
    const auto& c = editor_.Cliente();
    return c ? &*c : nullptr;
}

// Null until a payment form has been set, for instance through SetFormaPgto; the same rule as for
// the client.
const TFormaPgtoPedido* TVisaoPedido::GetFormasPgto() {
    const auto& f = editor_.FormaPgto();
    return f ? &*f : nullptr;
}

const std::vector<TDocumentoPedido::TLinhaItem>& TVisaoPedido::GetItems() { return editor_.Documento().LinhasItens(); }

const std::vector<TDocumentoPedido::TLinhaParcela>& TVisaoPedido::GetCheques() {
    return editor_.Documento().LinhasParcelas();
}

// An order whose ID is still unset gives 0 here, so 0 must be read as "no ID".
std::int32_t TVisaoPedido::GetId() { return editor_.Documento().Cabecalho().ID.value_or(0); }
std::int32_t TVisaoPedido::GetNumero() { return editor_.Documento().Cabecalho().NUMERO; }
std::optional<rtl::TDateTime> TVisaoPedido::GetDataEmissao() { return editor_.Documento().Cabecalho().DATAEMISSAO; }
std::string TVisaoPedido::GetNomeCliente() { return editor_.Documento().Cabecalho().NOMECLIENTE; }
std::string TVisaoPedido::GetObservacao() { return editor_.Documento().Cabecalho().OBSERVACAO; }
double TVisaoPedido::GetValorBruto() { return editor_.Documento().Cabecalho().NVALORBRUTO; }
// The net value comes from the totals panel, while the gross value above comes from a header
// field: after a row changes, the two agree only once the totals have been updated.
double TVisaoPedido::GetValorLiquido() { return editor_.Totais().Painel().valorLiquido; }
double TVisaoPedido::GetValorEntrada() { return editor_.Documento().Cabecalho().NVALOR_ENT; }
std::string TVisaoPedido::GetStatus() { return editor_.Documento().Cabecalho().STATUS; }
std::optional<std::int32_t> TVisaoPedido::GetTransportadorId() { return editor_.Documento().Cabecalho().TRANSP_ID; }

std::string TVisaoPedido::GetDescricaoFormaPgto() {
    const auto& f = editor_.FormaPgto();
    return f ? f->descricao : std::string();
}

double TVisaoPedido::GetValorPedido() { return editor_.Totais().Painel().valorPedido; }
double TVisaoPedido::GetAcrescimo() { return editor_.Totais().Painel().acrescimo; }
double TVisaoPedido::GetValorFrete() { return editor_.Documento().Cabecalho().VR_FRETE; }
double TVisaoPedido::GetValorIPI() { return editor_.Totais().Painel().vrIPI; }
double TVisaoPedido::GetSubtotal() { return editor_.Totais().Painel().subtotal; }
double TVisaoPedido::GetPesoBruto() { return editor_.Documento().Cabecalho().PESO_BRUTO; }
double TVisaoPedido::GetPesoLiquido() { return editor_.Documento().Cabecalho().PESO_LIQ; }
std::int32_t TVisaoPedido::GetVolume() { return static_cast<std::int32_t>(editor_.Documento().Cabecalho().VOLUME); }
std::optional<std::int32_t> TVisaoPedido::GetClienteId() { return editor_.Documento().Cabecalho().CLIENTE_ID; }
std::optional<std::int32_t> TVisaoPedido::GetVendedorId() { return editor_.Documento().Cabecalho().VENDEDOR_ID; }
std::int32_t TVisaoPedido::GetValidade() { return editor_.Documento().Cabecalho().VALIDADE; }

std::string TVisaoPedido::GetCondicoesComercializacao() {
    return editor_.Documento().Cabecalho().CONDICOES_COMERCIALIZACAO;
}

std::string TVisaoPedido::GetFlagImpressao() { return editor_.Documento().Cabecalho().FLAG_IMPRESSAO; }
std::string TVisaoPedido::GetTipo() { return editor_.Documento().Cabecalho().TIPO; }

std::optional<std::int32_t> TVisaoPedido::GetEnderecoEntregaId() {
    return editor_.Documento().Cabecalho().END_ENTREGA_ID;
}

std::string TVisaoPedido::GetNomeVendedor() {
    // The environment supplies this callback and may leave it unset; calling an empty function
    // would throw, so the name is then left blank.
    const auto& nomeVendedor = editor_.Ambiente().nomeVendedor;
    return nomeVendedor ? nomeVendedor() : std::string();
}

int TVisaoPedido::GetQtdeItens() { return editor_.Documento().QtdeItens(); }

int TVisaoPedido::GetQtdeItensEmitidos() {
    // Deleted rows stay in the list and are only flagged, so each count has to pass over them.
    int n = 0;
    for (const auto& l : editor_.Documento().LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++n;
    return n;
}

int TVisaoPedido::GetQtdeItensCancelados() {
    // Rows with status "F" count neither here nor among the issued ones, so the two counts
    // together can be less than the number of rows.
    int n = 0;
    for (const auto& l : editor_.Documento().LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "C") ++n;
    return n;
}

double TVisaoPedido::GetTotalDescontoItens() { return SomarItens(editor_.Regras(), editor_.Documento()).descontoItens; }

double TVisaoPedido::GetTotalAcrescimoItens() {
    return SomarItens(editor_.Regras(), editor_.Documento()).acrescimoItens;
}

// Worked example: order value 100, net goods 88, item discounts 10 and item surcharges 3 give 100
// - (88 + 10 - 3) = 5, the subtotal discount.
double TVisaoPedido::GetValorDesconto() {
    // The surcharges of the items are part of the net value: they are taken
    // back out, so that only the subtotal discount remains.
    const long double v = static_cast<long double>(editor_.Totais().Painel().valorPedido) -
                          (static_cast<long double>(editor_.Totais().ValorLiquidoMercadorias()) +
                           editor_.Totais().Painel().descontoItems - editor_.Totais().Painel().acrescimoItems);
    // The difference stays in long double until after the truncation, so narrowing to double is
    // the last step.
    return static_cast<double>(core::TruncTo(-2, v));
}

double TVisaoPedido::GetValorLiquidoItem(const TItemPedidoLinha& item) {
    return ValorLiquidoItem(editor_.Regras(), item);
}

// Normalizes the code to two digits, so "5" becomes "05". With no payment form, or a code that is
// not a number, the result is empty.
std::string TVisaoPedido::GetCodigoFormaPgto() {
    const auto& forma = editor_.FormaPgto();
    if (!forma) return {};
    int n = 0;
    if (!rtl::TryStrToInt(Trim(forma->codigo), n)) return {};
    return rtl::Format("%.2d", n);
}

// Codes are compared as numbers, so "1" finds a form stored as "01". The first match wins.
void TVisaoPedido::SetFormaPgto(const std::string& codigo) {
    int n = 0;
    if (rtl::TryStrToInt(Trim(codigo), n))
        for (const auto& f : formasPgto_) {
            int m = 0;
            if (rtl::TryStrToInt(Trim(f.codigo), m) && m == n) {
                editor_.DefinirFormaPgto(f);
                return;
            }
        }
    // Reached when the text is not a number or no form has it: the current payment form is
    // cleared, not kept.
    editor_.DefinirFormaPgto(std::nullopt);
}

std::vector<std::string> TVisaoPedido::GetResumoCheques(int layout) {
    // Each layout fixes the column widths and the date format together; a layout outside 1 to 3 is
    // refused before a line is built.
    int largNumero, largForma;
    std::string formato;
    switch (layout) {
        case 1:
            largNumero = 12;
            largForma = 10;
            formato = "dd/mm/yyyy";
            break;
        case 2:
            largNumero = 15;
            largForma = 18;
            formato = "dd/mm/yyyy";
            break;
        case 3:
            largNumero = 6;
            largForma = 14;
            formato = "dd/mm/yy";
            break;
        default:
            throw app::EValidationError("Tipo de resumo de cheques inválido");
    }
    // Pads or cuts a text to an exact width. The vector holds the byte offset at which each
    // character starts, so its size is the number of characters. "São" has 4 bytes and offsets 0,
    // 1, 3; cut to width 2 it ends at byte 3 and gives "Sã".
    auto ajustar = [](std::string texto, int largura) {
        // Counts characters, not UTF-8 bytes.
        std::u32string u;
        for (std::size_t k = 0; k < texto.size();) {
            unsigned char c = static_cast<unsigned char>(texto[k]);
            // The lead byte of a UTF-8 character tells its length, which is what moves the loop to
            // the next character.
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            u.push_back(static_cast<char32_t>(k));
            k += n;
        }
        if (static_cast<int>(u.size()) > largura) return texto.substr(0, static_cast<std::size_t>(u[largura]));
        // The test above guarantees that the width is not below the size; the subtraction is
        // unsigned and would wrap otherwise.
        return texto + std::string(largura - u.size(), ' ');
    };
    const std::string forma = GetDescricaoFormaPgto();
    // Taken once before the loop, so that the lines of one summary carry the same date.
    const std::string hoje = rtl::FormatDateTime(formato, rtl::Date());
    std::vector<std::string> linhas;
    // Counts only the instalments printed, so the numbering has no gaps where one was deleted:
    // with the second of three deleted, the lines are 1 and 2.
    int numero = 0;
    for (const auto& l : editor_.Documento().LinhasParcelas()) {
        if (l.Excluida()) continue;
        // After the number and the payment form come today's date and then the instalment's own
        // date, both in the layout's format.
        linhas.push_back(ajustar(std::to_string(++numero), largNumero) + "  " + ajustar(forma, largForma) + hoje + " " +
                         rtl::FormatDateTime(formato, l.atual.DATA) + "    " + rtl::Format("%10.2n", l.atual.VALOR));
    }
    return linhas;
}

}  // namespace roderad
