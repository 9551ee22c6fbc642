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
    {"dbeCliente", "RODERAD", "CLIENTE_ID", false},
    {"dbeNomeCliente", "RODERAD", "NOMECLIENTE", false},
    {"dbeVendedor", "RODERAD", "VENDEDOR_ID", false},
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
    // The delivery side: the change, the carrier, the freight, the intermediary
    // and the delivery address (written to ENDERECOS).
    {"edtVrTrocoPara", "RODERAD", "VR_TROCO_PARA", false},
    {"edtTransportador", "RODERAD", "TRANSP_ID", false},
    {"edtVrFrete", "RODERAD", "VR_FRETE", false},
    {"edtVolume", "RODERAD", "VOLUME", false},
    {"edtEspecie", "RODERAD", "ESPECIE_NOTA", false},
    {"edtCodIntermed", "RODERAD", "ACODINTERMED", false},
    {"edtCEP", "ENDERECOS", "ACEP", false},
    {"edtEndereco", "ENDERECOS", "AENDERECO", false},
    {"edtNumero", "ENDERECOS", "NNUMERO", false},
    {"edtBairro", "ENDERECOS", "ABAIRRO", false},
    {"edtCod_Municipio", "ENDERECOS", "COD_MUNICIPIO", false},
    {"edtPontoReferencia", "ENDERECOS", "APONTO_REFERENCIA", false},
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
    // The product box takes what the product is looked up by: the barcode, the
    // reference, or the code with at most its configured digits.
    if (auto* produto = janela.findChild<QLineEdit*>("edtCodigoProduto")) {
        const char* coluna = parametros.usarCodBarras        ? "ACODBARRAS"
                             : parametros.referenciaOuCodigo ? "AREFERENCIA"
                                                             : "ACODPRODUTO";
        ui::LimitarCaixa(produto, db::TamanhoColuna(banco, tx, "PRODUTOS", coluna));
        if (!parametros.usarCodBarras && !parametros.referenciaOuCodigo && parametros.qtdeDigCodProduto > 0 &&
            produto->maxLength() > parametros.qtdeDigCodProduto)
            produto->setMaxLength(parametros.qtdeDigCodProduto);
    }
    if (auto* observacao = janela.findChild<QPlainTextEdit*>("memObservacao"))
        ui::LimitarTexto(observacao, db::TamanhoColuna(banco, tx, "RODERAD", "OBSERVACAO").caracteres);
}

}  // namespace roderad
