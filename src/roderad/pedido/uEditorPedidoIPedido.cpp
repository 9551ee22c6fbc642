// TEditorPedido, part: the order as the printing models see it (IPedido).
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

std::int32_t TEditorPedido::GetId() { return documento_.Cabecalho().ID.value_or(0); }

std::string TEditorPedido::GetNomeVendedor() {
    return ambiente_.nomeVendedor ? ambiente_.nomeVendedor() : std::string();
}

int TEditorPedido::GetQtdeItens() { return documento_.QtdeItens(); }

int TEditorPedido::GetQtdeItensEmitidos() {
    int n = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++n;
    return n;
}

int TEditorPedido::GetQtdeItensCancelados() {
    int n = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "C") ++n;
    return n;
}

double TEditorPedido::GetTotalDescontoItens() { return SomarItens(Regras(), documento_).descontoItens; }

double TEditorPedido::GetTotalAcrescimoItens() { return SomarItens(Regras(), documento_).acrescimoItens; }

double TEditorPedido::GetValorDesconto() {
    // The surcharges of the items are part of the net value: they are taken
    // back out, so that only the subtotal discount remains.
    const long double v =
        static_cast<long double>(totais.valorPedido) -
        (static_cast<long double>(ValorLiquidoMercadorias()) + totais.descontoItems - totais.acrescimoItems);
    return static_cast<double>(core::TruncTo(-2, v));
}

double TEditorPedido::GetValorLiquidoItem(const TItemPedidoLinha& item) { return ValorLiquidoItem(Regras(), item); }

std::string TEditorPedido::GetCodigoFormaPgto() {
    if (!formaPgto_) return {};
    int n = 0;
    if (!rtl::TryStrToInt(Trim(formaPgto_->codigo), n)) return {};
    return rtl::Format("%.2d", n);
}

void TEditorPedido::SetFormaPgto(const std::string& codigo) {
    int n = 0;
    if (rtl::TryStrToInt(Trim(codigo), n))
        for (const auto& f : formasPgtoDisponiveis) {
            int m = 0;
            if (rtl::TryStrToInt(Trim(f.codigo), m) && m == n) {
                DefinirFormaPgto(f);
                return;
            }
        }
    DefinirFormaPgto(std::nullopt);
}

std::vector<std::string> TEditorPedido::GetResumoCheques(int layout) {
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
    auto ajustar = [](std::string texto, int largura) {
        // Counts characters, not UTF-8 bytes.
        std::u32string u;
        for (std::size_t k = 0; k < texto.size();) {
            unsigned char c = static_cast<unsigned char>(texto[k]);
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            u.push_back(static_cast<char32_t>(k));
            k += n;
        }
        if (static_cast<int>(u.size()) > largura) return texto.substr(0, static_cast<std::size_t>(u[largura]));
        return texto + std::string(largura - u.size(), ' ');
    };
    const std::string forma = GetDescricaoFormaPgto();
    const std::string hoje = rtl::FormatDateTime(formato, rtl::Date());
    std::vector<std::string> linhas;
    int numero = 0;
    for (const auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        linhas.push_back(ajustar(std::to_string(++numero), largNumero) + "  " + ajustar(forma, largForma) + hoje + " " +
                         rtl::FormatDateTime(formato, l.atual.DATA) + "    " + rtl::Format("%10.2n", l.atual.VALOR));
    }
    return linhas;
}

}  // namespace roderad
