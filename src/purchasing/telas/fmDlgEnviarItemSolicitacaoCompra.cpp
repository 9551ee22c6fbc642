/*
 * Asks whether a product should go into a routine purchase request and, when the answer is yes,
 * stores the request and passes it on. The constructor only lays out the controls; Executar loads
 * the product, fills the boxes, shows the dialog and then builds the request from the loaded
 * product and its own arguments, not from the boxes. ExecutarParametros unpacks a bundle into that
 * same call. Storing commits before the quotation step starts, so an exception from that step
 * reaches the caller with the request already in the database.
 */
#include "fmDlgEnviarItemSolicitacaoCompra.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brevanto/dmBaseProdutos.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uPessoasAmbiente.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "purchasing/uEnvioSolicitacaoCompra.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace purchasing_telas {

TfrmDlgEnviarItemSolicitacaoCompra::TfrmDlgEnviarItemSolicitacaoCompra(bool forcarEnvio, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgEnviarItemSolicitacaoCompra");
    setWindowTitle(QString::fromUtf8("Lançamento de item na solicitação de compras"));
    btnOk->setText("Sim");
    // Executar goes on to write only when the dialog ends with mrYes, so this value is what turns
    // the click into a request.
    btnOk->SetModalResult(ui::mrYes);
    btnCancela->setText(QString::fromUtf8("Não"));
    btnCancela->SetModalResult(ui::mrNo);

    auto* raiz = new QVBoxLayout(pnlConteudo);
    lblInfo = new QLabel(
        QString::fromUtf8(
            "Atenção!\r\n\r\nEsse item atingiu o estoque mínimo. Deseja enviá-lo para solicitação de compras?"),
        pnlConteudo);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    raiz->addWidget(lblInfo);
    auto* form = new QFormLayout();
    // Makes the display-only boxes. The palette is a copy, so the gray background takes effect
    // only once setPalette hands it back.
    auto somenteLeitura = [this](const char* nome) {
        auto* e = new forms::TqvEdit(pnlConteudo);
        e->setObjectName(nome);
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(Qt::lightGray));
        e->setPalette(p);
        return e;
    };
    edtCodigo = somenteLeitura("edtCodigo");
    form->addRow(QString::fromUtf8("Código"), edtCodigo);
    edtReferencia = somenteLeitura("edtReferencia");
    form->addRow(QString::fromUtf8("Referência"), edtReferencia);
    edtDescricao = somenteLeitura("edtDescricao");
    form->addRow(QString::fromUtf8("Descrição"), edtDescricao);
    edtQtde = new forms::TqvEdit(pnlConteudo);
    edtQtde->setObjectName("edtQtde");
    edtQtde->SetEditStyle(ui::esFloat);
    lblQtde = new QLabel("Qtde ", pnlConteudo);
    form->addRow(lblQtde, edtQtde);
    // Label and box are hidden one by one because they are separate widgets of the form row.
    // Executar still fills the box, but the request takes its quantity from the qtde argument.
    lblQtde->hide();
    edtQtde->hide();
    raiz->addLayout(form);
    edtNomeSolicitador = new QLabel("Vendedor", pnlConteudo);
    edtNomeSolicitador->setObjectName("edtNomeSolicitador");
    raiz->addWidget(edtNomeSolicitador);

    btnCancela->setEnabled(!forcarEnvio);
}

bool TfrmDlgEnviarItemSolicitacaoCompra::Executar(const brevanto::TAmbienteCompras& ambiente,
                                                  const std::string& codigoProduto, const std::string& solicitador,
                                                  const std::string& msg, double qtde) {
    // Both pointers are dereferenced further down, so this test has to stay ahead of the product
    // lookup and the name query.
    if (!ambiente.database || !ambiente.transacao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    TfrmDlgEnviarItemSolicitacaoCompra dlg(ambiente.forcarEnvio);
    if (!rtl::Trim(msg).empty()) dlg.lblInfo->setText(QString::fromStdString(msg));
    brevanto::TBaseProdutos produto(ambiente.database, ambiente.transacao, false, false);
    // The product is loaded before the dialog is shown, so an unknown code ends in an exception
    // and the user is never asked about it.
    if (!produto.AbrirPorCodigo(codigoProduto))
        throw rtl::Exception(
            "O código do produto informado é inválido. Não será possível adicionar o item a solicitação de compras");
    dlg.edtCodigo->SetText(produto.GetACodProduto());
    dlg.edtReferencia->SetText(produto.GetAReferencia());
    dlg.edtDescricao->SetText(produto.GetADescricao());
    dlg.edtQtde->SetAsFloat(qtde);
    std::string nome = solicitador;
    // The name given by the caller wins; only a blank one is replaced by the logged user's. A
    // missing or Null name leaves the text empty and the request goes on without a requester.
    if (rtl::Trim(nome).empty()) {
        const rtl::Variant v = brevanto::pessoas::Valor(*ambiente.database, *ambiente.transacao,
                                                        "select anomeusuario from usuarios where acodusuario = :codigo",
                                                        {{"codigo", rtl::Variant(ambiente.usuario)}});
        nome = v.IsNull() || v.IsEmpty() ? std::string() : rtl::Trim(rtl::VarToStr(v));
    }
    dlg.edtNomeSolicitador->setText(QString::fromStdString(nome));
    // Any result other than mrYes leaves here with nothing written.
    if (ui::ExecDialog(dlg) != ui::mrYes) return false;

    brevanto::TDadosSolicitacaoCompra d;
    const rtl::TDateTime agora = rtl::Now();
    d.descricao =
        rtl::Format("SOLICITAÇÃO DE COMPRA ROTINEIRA: %s-%s", produto.GetACodProduto(), produto.GetADescricao());
    // A TDateTime counts in days, so with now at the 10th, 14:00, the request is needed on the
    // 13th, 14:00, and its limit is the 15th, 14:00.
    d.dhNecessidade = agora + 3;
    d.dhLimite = agora + 5;
    d.nomeSolicitador = nome;
    d.tipo = "R";
    d.unidade = "UN";
    d.qtde = qtde;
    // The identifying fields come from the loaded product rather than from codigoProduto, so the
    // code, reference, bar code and description all belong to the same record.
    d.codigoProduto = produto.GetACodProduto();
    d.referenciaProduto = produto.GetAReferencia();
    d.codBarrasProduto = produto.GetACodBarras();
    d.descricaoProduto = produto.GetADescricao();
    const std::int32_t id =
        brevanto::GravarSolicitacaoCompra(d, ambiente.config, *ambiente.database, *ambiente.transacao);
    // Takes the id just returned, because the unit sent to the quotation is read back from that
    // stored row.
    brevanto::EnviarSolicitacaoGravadaParaCotacao(id, d, ambiente.config, *ambiente.database, *ambiente.transacao);
    return true;
}

bool TfrmDlgEnviarItemSolicitacaoCompra::ExecutarParametros(const brevanto::TAmbienteCompras& ambiente,
                                                            const std::shared_ptr<core::IBundle>& p) {
    // The default goes into the caller's own bundle, which therefore holds produto_qtde = 1 after
    // the call.
    if (!p->ContainsKey("produto_qtde")) p->SetFloat("produto_qtde", 1);
    return Executar(ambiente, p->GetStringDef("produto_codigo", ""), p->GetStringDef("nome_solicitador", ""),
                    p->GetStringDef("msg", ""), p->GetFloatDef("produto_qtde", 1));
}

}  // namespace purchasing_telas
