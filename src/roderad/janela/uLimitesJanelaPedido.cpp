#include "db/Colunas.h"

#include "uLimitesJanelaPedido.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "ui/LimiteCaixa.h"

namespace roderad {
namespace {

struct TCaixaColuna {
    const char* caixa;
    const char* tabela;
    const char* coluna;
    bool percentual;
};

// Every box of the window that feeds a column, with that column.
constexpr TCaixaColuna kCaixas[] = {
    {"dbeNomeCliente", "RODERAD", "NOMECLIENTE", false},
    {"dbeValidade", "RODERAD", "VALIDADE", false},
    {"edtDescrServ", "ITEMSPEDIDO", "DESCR_SERVICO", false},
    {"edtQtde", "ITEMSPEDIDO", "QTDE", false},
    {"edtValorUnit", "ITEMSPEDIDO", "VALORUNIT", false},
    {"edtDesconto", "ITEMSPEDIDO", "DESCONTO", true},
    {"edtPrazoEntrega", "ITEMSPEDIDO", "PRAZO_ENTREGA", false},
    {"edtCodSubst", "ITEMSPEDIDO", "COD_SUBSTITUIDO", false},
    {"edtDescontoSubtotal", "RODERAD", "NVALORDESC", false},
    {"edtAcrescimo", "RODERAD", "NVALORACRES", false},
    {"edtValorCheque", "RODERAD_CHEQUES", "VALOR", false},
    {"edtDataCheque", "RODERAD_CHEQUES", "DATA", false},
    // The delivery side: the change, the freight, the volumes and the delivery
    // address (written to ENDERECOS).
    {"edtVrTrocoPara", "RODERAD", "VR_TROCO_PARA", false},
    {"edtVrFrete", "RODERAD", "VR_FRETE", false},
    {"edtVolume", "RODERAD", "VOLUME", false},
    {"edtEspecie", "RODERAD", "ESPECIE_NOTA", false},
    {"edtCEP", "ENDERECOS", "ACEP", false},
    {"edtEndereco", "ENDERECOS", "AENDERECO", false},
    {"edtNumero", "ENDERECOS", "NNUMERO", false},
    {"edtBairro", "ENDERECOS", "ABAIRRO", false},
    {"edtCod_Municipio", "ENDERECOS", "COD_MUNICIPIO", false},
    {"edtPontoReferencia", "ENDERECOS", "APONTO_REFERENCIA", false},
};

struct TCaixaCodigo {
    const char* caixa;
    const char* coluna;  // of RODERAD
    const char* registro;
};

// The boxes that take a record's code: bounded when left, never cut.
constexpr TCaixaCodigo kCodigos[] = {
    {"dbeCliente", "CLIENTE_ID", "cliente"},
    {"dbeVendedor", "VENDEDOR_ID", "vendedor"},
    {"edtCodCorretor", "CORRETOR_ID", "corretor"},
    {"edtTransportador", "TRANSP_ID", "transportador"},
    {"edtCodIntermed", "ACODINTERMED", "intermediador"},
};

// A percentage is at most 100.
constexpr int kInteirosPercentual = 3;

}  // namespace

void LimitarCaixasPedido(QWidget& janela, const TParametrosPedido& parametros, db::Database& banco,
                         db::Transaction& tx) {
    for (const TCaixaColuna& c : kCaixas) {
        auto* caixa = janela.findChild<QLineEdit*>(c.caixa);
        if (!caixa) continue;
        ui::LimitarCaixa(caixa, db::TamanhoColuna(banco, tx, c.tabela, c.coluna));
        if (c.percentual) ui::LimitarInteiros(caixa, kInteirosPercentual);
    }
    for (const TCaixaCodigo& c : kCodigos)
        if (auto* caixa = janela.findChild<QLineEdit*>(c.caixa))
            ui::CaixaCodigo(caixa, db::TamanhoColuna(banco, tx, "RODERAD", c.coluna), c.registro);
    // The product box holds what the product is looked up by: the barcode, the
    // reference, or the code with at most its configured digits.
    if (auto* produto = janela.findChild<QLineEdit*>("edtCodigoProduto")) {
        const bool codigo = !parametros.usarCodBarras && !parametros.referenciaOuCodigo;
        const char* coluna = parametros.usarCodBarras        ? "ACODBARRAS"
                             : parametros.referenciaOuCodigo ? "AREFERENCIA"
                                                             : "ACODPRODUTO";
        ui::CaixaCodigo(produto, db::TamanhoColuna(banco, tx, "PRODUTOS", coluna), "produto",
                        codigo ? parametros.qtdeDigCodProduto : 0);
    }
    if (auto* observacao = janela.findChild<QPlainTextEdit*>("memObservacao"))
        ui::LimitarTexto(observacao, db::TamanhoColuna(banco, tx, "RODERAD", "OBSERVACAO").caracteres);
}

}  // namespace roderad
