// TfrmCadClientes: the full customer registration window.
#include "brevanto/dmCEPS.h"
#include "brevanto/dmCidades.h"
#include "brevanto/dmClientesMD.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmFornecedores.h"
#include "brevanto/dmGruposClientes.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/dmVendedores.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLogSistema.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uConsultaCep.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "ui/StatusWindow.h"

#include "fmCadClientes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "CustomEdit.h"
#include "fmDlgJpegPreview.h"
#include "fmDlgPesquisaCEP.h"
#include "fmDlgPesquisaCliente.h"
#include "fmDlgPesquisaForn.h"
#include "fmDlgPesquisaVendedor.h"
#include "frEndereco.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uJpeg.h"
#include "ov_api/uNumDoc.h"
#include "ov_api/uPermissoes.h"
#include "ov_api/uUFs.h"
#include "qvDBCtrls.h"
#include "qvDBGradeEditavel.h"
#include "qvDBVinculo.h"
#include "qvIconeBusca.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uAnexosClientes.h"
#include "uConsultaSituacaoCliente.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace forms {

namespace {

const char kCaption[] = "Cadastro de clientes";

// The web look-up of a CEP the table lacks, with the status window that says
// which service the program waits for.
brevanto::TCEPS::TConsultaCep ConsultaCepCadClientes(brevanto::TCEPS::TConsultaCep consulta) {
    // The given function is moved into the returned one, so the caller's argument may end before
    // the first look-up. The choice between it and the built-in service is made at each call, not
    // here.
    return [consulta = std::move(consulta)](const std::string& cep) {
        ui::TEsperaStatus esperando(rtl::Format("Aguarde. Consultando o CEP %s no serviço de consulta de CEP...", cep));
        // An empty `consulta` means that no replacement was supplied, and core::ConsultarCep
        // answers instead. The status object is a local, so it lives until the result is ready and
        // is destroyed also when the look-up throws.
        return consulta ? consulta(cep) : core::ConsultarCep(cep);
    };
}

// A name looked up by code in the registration's own database and transaction.
using TNomePorCodigo = bool (*)(db::Database&, db::Transaction&, const std::string&, std::string&);
std::function<bool(const std::string&, std::string&)> NaBaseDe(const brevanto::TBizObj& modulo, TNomePorCodigo f) {
    // The data module is held by reference and the look-up function by pointer: the result must
    // not outlive the module. The uses in this window call it at once or within AtualizarNomes.
    // The connection is tested at the call, so a module that lost it gives a worded error instead
    // of a null dereference.
    return [&modulo, f](const std::string& codigo, std::string& nome) {
        if (!modulo.Database() || !modulo.Transaction())
            throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        return f(*modulo.Database(), *modulo.Transaction(), codigo, nome);
    };
}

std::string Aparado(const QString& s) { return s.trimmed().toStdString(); }

// The rows of a small query, every column as text.
std::vector<std::vector<std::string>> LerLinhas(brevanto::TConnection& conexao, const std::string& sql,
                                                const char* param = nullptr,
                                                const rtl::Variant& valor = rtl::Variant()) {
    // The whole result is read into memory and the statement closed before returning, so callers
    // may run other queries while they walk the rows. A NULL column becomes an empty string and
    // can't be told from one. At most one named parameter is supported, and `valor` is ignored
    // when `param` is null.
    std::vector<std::vector<std::string>> out;
    db::Statement st(conexao.Database(), conexao.Transaction(), sql);
    if (param) st.SetParam(param, valor);
    st.Open();
    while (st.Fetch()) {
        std::vector<std::string> l;
        for (int i = 0; i < st.ColumnCount(); ++i) l.push_back(st.IsNull(i) ? std::string() : st.AsString(i));
        out.push_back(std::move(l));
    }
    st.Close();
    return out;
}

// Blanks around a stored value are cut here, so that list entries and the data behind them compare
// equal in findData whatever padding the column carries.
QString Q(const std::string& s) { return QString::fromStdString(s).trimmed(); }

// Insertion counts as editing: a new customer must not be put into edit again, nor be treated as a
// record that is merely being read.
bool Editando(db::TDataSet& ds) { return ds.State() == db::dsEdit || ds.State() == db::dsInsert; }

// Asked anew at each permission check instead of being kept, so the answer follows the user module
// that exists at that moment. Null stands for no user module.
core::TPermissoes* Direitos() { return brevanto::Usuarios ? &brevanto::Usuarios->Permissoes() : nullptr; }

[[noreturn]] void AcessoNegado() { throw rtl::Exception("Acesso negado"); }

// Each column as wide as its width in characters, never narrower than its title.
void LargurasDasColunas(const ui::TDBGridModel& modelo, QTableView& grade) {
    // A column gets the larger of two widths. With an average character of 6 pixels and a "0" of
    // 7, a column 9 characters wide needs 9 * 7 + 2 * 6 = 75 pixels; a title 20 pixels long needs
    // 20 + 12 = 32, so 75 is used. The floor of 1 keeps the product above zero when a font reports
    // no width.
    const QFontMetrics fm = grade.fontMetrics();
    const QFontMetrics titulos = grade.horizontalHeader()->fontMetrics();
    for (int i = 0; i < modelo.VisibleColumnCount(); ++i) {
        const int caracteres = modelo.VisibleColumn(i).width;
        const int titulo =
            titulos.horizontalAdvance(QString::fromStdString(modelo.ColumnTitle(i))) + 2 * fm.averageCharWidth();
        const int porCaractere = std::max({1, fm.averageCharWidth(), fm.horizontalAdvance(QChar('0'))});
        grade.setColumnWidth(i, std::max(caracteres * porCaractere + 2 * fm.averageCharWidth(), titulo));
    }
}

}  // namespace

// Builds the window's links to the rest of the program as replaceable functions. The permission
// and company functions look at the global modules when they are called, whereas the connection
// pointer is taken once, here.
TAmbienteCadClientes TAmbienteCadClientes::Padrao() {
    TAmbienteCadClientes a;
    a.temPermissao = [](const std::string& chave) { return core::HasPermission(Direitos(), chave); };
    a.podeConsultar = [](const std::string& chave) { return core::TPermissoes::PodeConsultar(Direitos(), chave); };
    a.podeIncluir = [](const std::string& chave) { return core::TPermissoes::PodeIncluir(Direitos(), chave); };
    a.podeAlterar = [](const std::string& chave) { return core::TPermissoes::PodeAlterar(Direitos(), chave); };
    a.podeExcluir = [](const std::string& chave) { return core::TPermissoes::PodeExcluir(Direitos(), chave); };
    a.emiteNFe = [] { return brevanto::Config && brevanto::Config->EmiteNFe(); };
    a.consultarCNPJ = [](const std::string& cnpj) { return ConsultarCNPJ(cnpj, TConfigConsultaCNPJ::DaEstacao()); };
    a.abrirArquivo = [](const std::string& caminho) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(caminho)));
    };
    // Borrowed from its global owner, which has to keep the connection alive as long as a window
    // uses this environment. The validation environment needs a connection, so without one it
    // stays as default-constructed.
    a.conexao = brevanto::Connection.get();
    if (a.conexao) a.validacao = TAmbienteValidacaoClientes::Padrao(*a.conexao);
    // No company module or an empty company table gives nullopt. The municipality column is looked
    // up with FindField because it may be missing, in which case the code keeps its default; the
    // state and city columns are required.
    a.localEmpresa = []() -> std::optional<TLocalEmpresa> {
        if (!brevanto::Empresas || brevanto::Empresas->DataSet().IsEmpty()) return std::nullopt;
        db::TDataSet& e = brevanto::Empresas->DataSet();
        TLocalEmpresa l;
        l.uf = e.FieldByName("AUF").AsString();
        l.cidade = e.FieldByName("ACIDADE").AsString();
        if (db::TField* m = e.FindField("COD_MUNICIPIO")) l.codMunicipio = m->AsString();
        return l;
    };
    return a;
}

// The single way to the connection in this window: an environment built without one fails here
// with a clear message, before a null pointer is used.
brevanto::TConnection& TAmbienteCadClientes::Conexao() const {
    if (!conexao) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return *conexao;
}

// The right to consult is checked before the window exists, so a refused user gets the message and
// no half-built form. The same environment object is then moved into the window, which makes its
// later checks with the same functions.
TfrmCadClientes* TfrmCadClientes::Abrir(QWidget* pai) {
    TAmbienteCadClientes amb = TAmbienteCadClientes::Padrao();
    if (!amb.podeConsultar("CLIENTES")) {
        ui::ShowMessageBox("Acesso negado", kCaption, ui::MsgIcon::Error, ui::mbOk);
        rtl::Abort();
    }
    auto* w = new TfrmCadClientes(std::move(amb), pai);
    w->show();
    return w;
}

// Replaces the customer object held by the window. An earlier one dies at the assignment, so the
// bindings and grids must be detached from it first; the constructor calls this once, before they
// get their data sets. The returned reference lasts as long as clientes_ holds this object.
brevanto::TClientesMD& TfrmCadClientes::CriarClientes() {
    clientes_ = std::make_unique<brevanto::TClientesMD>(&amb_.Conexao().Database(), &amb_.Conexao().Transaction(),
                                                        ConsultaCepCadClientes(amb_.consultaCep));
    return *clientes_;
}

// The base class is initialised before the members, so it takes the connection from `ambiente`
// before that is moved into amb_; from then on amb_ must be used. The body works in a fixed order:
// widgets with their field bindings, then handlers, then the customer object, and last the data
// sets handed to the bindings and grids.
TfrmCadClientes::TfrmCadClientes(TAmbienteCadClientes ambiente, QWidget* parent)
    : TfrmCadDataSet(ambiente.Conexao(), parent), amb_(std::move(ambiente)) {
    setObjectName("frmCadClientes");
    SetCaption("Cadastro de Clientes");
    resize(900, 640);
    // The validation rules know controls by name alone. This hands them Focar, which finds the
    // name in controles_ and brings the control's page to the front. It replaces whatever focus
    // function the environment carried.
    amb_.validacao.focar = [this](const std::string& c) { Focar(c); };
    // Both bindings are children of the window, so Qt deletes them. They are kept apart because
    // customer and employer are two data sets that share column names such as ACGC and ACEP.
    vinculo_ = new TVinculoDados(this);
    vinculoEmpregador_ = new TVinculoDados(this);
    // A customer without employer gets its employer row from the first thing typed on that page.
    vinculoEmpregador_->SetIncluirSeVazio(true);

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* cab = new QGridLayout();
    layout->addLayout(cab);
    // One captioned box takes two grid rows, the label at `row` and the box at `row + 1`, which is
    // why callers advance by two: a box placed at 4 fills rows 4 and 5 and the next begins at 6.
    // The span widens the box, not the label. The label is returned for callers that hide it.
    auto rotulo = [&](QGridLayout* g, int row, int col, const char* texto, QWidget* w, int span = 1) {
        auto* l = new QLabel(QString::fromUtf8(texto), w->parentWidget());
        l->setBuddy(w);
        g->addWidget(l, row, col);
        g->addWidget(w, row + 1, col, 1, span);
        return l;
    };
    // Creates a box, ties it to a customer field and registers it by name. The registration is
    // what lets Focar reach it; a box made without this helper has to be added to controles_ by
    // hand. A null or empty `campo` leaves the box without a field.
    auto edit = [&](QWidget* pai, const char* nome, const char* campo, TFiltroTecla* filtro = nullptr) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        if (filtro) AplicarFiltro(e, *filtro);
        if (campo && *campo) vinculo_->Ligar(e, campo);
        controles_[nome] = e;
        return e;
    };
    // The two lists are paired by position: the caption at one index is shown for the stored value
    // at the same index. Other methods test the index of some of these boxes, so reordering the
    // entries changes more than their display.
    auto valores = [&](QWidget* pai, const char* nome, const char* campo, std::vector<std::string> itens,
                       std::vector<std::string> vals) {
        auto* c = new TqvDbValueCombobox(pai);
        c->setObjectName(nome);
        c->SetItems(itens);
        c->SetValues(vals);
        vinculo_->Ligar(c, campo);
        controles_[nome] = c;
        return c;
    };
    // Named variables because `edit` and `campoEmp` take a pointer to the filter, with null
    // meaning no filter.
    TFiltroTecla numeros = TFiltroTecla::SomenteNumeros, maiusculas = TFiltroTecla::NomesMaiusculos,
                 palavra = TFiltroTecla::Palavra, fone = TFiltroTecla::Fone, dataFiltro = TFiltroTecla::Data,
                 observacao = TFiltroTecla::Observacao;
    // A percentage is a number box of the program's rule: "1.500" reads as in
    // the order window ("," before the decimals, "." between thousands).
    auto percentual = [&](QWidget* pai, const char* nome, const char* campo) {
        QLineEdit* e = edit(pai, nome, campo);
        ui::SomenteNumeros(e, 2);
        return e;
    };

    // This box is a search key and not a field of the record, so it is left out of vinculo_.
    // AbrirPorCodigo reads it on exit, and the other methods write the shown customer's code back
    // into it by hand.
    edtCodigo = new TqvEdit(pnlConteudo);
    edtCodigo->setObjectName("edtCodigo");
    edtCodigo->SetEditStyle(ui::esInteger);
    edtCodigo->SetText("0");
    controles_["edtCodigo"] = edtCodigo;
    spdFindCliente = new QToolButton(pnlConteudo);
    spdFindCliente->setObjectName("spdFindCliente");
    spdFindCliente->setText("...");
    spdFindCliente->setIcon(IconeBusca());
    spdFindCliente->setToolTip("Clique aqui para pesquisar os clientes");
    // Putting the box and the button in this widget's layout makes them its children, so the pair
    // occupies one grid cell under one label.
    auto* codigo = new QWidget(pnlConteudo);
    auto* hc = new QHBoxLayout(codigo);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(edtCodigo);
    hc->addWidget(spdFindCliente);
    rotulo(cab, 0, 0, "Código", codigo);
    // Position 0 is "F" and position 1 is "J". AplicarTipoPessoa, CarregarDadosReceita and
    // AntesDeExcluir decide by that index, so the order of the entries is part of their logic.
    dvcbTipoPessoa = valores(pnlConteudo, "dvcbTipoPessoa", "ATIPO", {"Física", "Jurídica"}, {"F", "J"});
    rotulo(cab, 0, 1, "Tipo de Pessoa", dvcbTipoPessoa);
    edtNome = edit(pnlConteudo, "edtNome", "ANOME", &maiusculas);
    rotulo(cab, 0, 2, "Nome/Razão Social", edtNome, 2);
    edtFantasia = edit(pnlConteudo, "edtFantasia", "AAPELIDO", &maiusculas);
    rotulo(cab, 0, 4, "Fantasia/Apelido", edtFantasia);
    // Both document boxes sit in the same cell and are bound all the time; AplicarTipoPessoa shows
    // one and hides the other according to the person type.
    edtCPF = edit(pnlConteudo, "edtCPF", "ACPF", &numeros);
    edtCNPJ = edit(pnlConteudo, "edtCNPJ", "ACGC", &numeros);
    spdCarregarDadosSefaz = new QToolButton(pnlConteudo);
    spdCarregarDadosSefaz->setObjectName("spdCarregarDadosSefaz");
    spdCarregarDadosSefaz->setText("RF");
    spdCarregarDadosSefaz->setToolTip("Carregar dados da Receita Federal");
    auto* doc = new QWidget(pnlConteudo);
    auto* hd = new QHBoxLayout(doc);
    hd->setContentsMargins(0, 0, 0, 0);
    hd->addWidget(edtCPF);
    hd->addWidget(edtCNPJ);
    hd->addWidget(spdCarregarDadosSefaz);
    rotulo(cab, 2, 0, "CPF/CNPJ", doc);
    // The stored values 1, 2 and 9 are not consecutive, so the list index must not be taken for
    // the value: index 2 stands for "9".
    cbbIndicadorIE = valores(pnlConteudo, "cbbIndicadorIE", "IND_IE",
                             {"Contrib. ICMS", "Contrib. ISENTO", "Não Contribuinte"}, {"1", "2", "9"});
    rotulo(cab, 2, 1, "Indicador IE", cbbIndicadorIE);
    edtCGF = edit(pnlConteudo, "edtCGF", "ACGF", &palavra);
    edtCGF->setMaxLength(20);
    // textEdited is sent for the user's typing and not for setText, so the change made here does
    // not call the handler again. setText moves the cursor to the end, hence the saved position:
    // typing "b" between "A" and "C" gives "ABC" with the cursor still at 2 and not at 3.
    connect(edtCGF, &QLineEdit::textEdited, edtCGF, [e = edtCGF](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    rotulo(cab, 2, 2, "Inscr. Estadual", edtCGF);
    edtRG = edit(pnlConteudo, "edtRG", "ARG");
    rotulo(cab, 2, 3, "RG", edtRG);
    cab->setColumnStretch(2, 1);
    cab->setColumnStretch(3, 1);

    PageControl1 = new QTabWidget(pnlConteudo);
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1, 1);
    // Tabs are numbered in the order of these calls, and a hidden one keeps its number. Focar
    // opens index 1 for the further addresses, so the address page has to remain the second.
    auto pagina = [&](const char* titulo) {
        auto* p = new QWidget(PageControl1);
        PageControl1->addTab(p, QString::fromUtf8(titulo));
        return p;
    };

    // 1. "Geral"
    QWidget* geral = pagina("Geral");
    auto* g = new QGridLayout(geral);
    // Builds a code box, its search button and a read-only name box in one row. The code and name
    // boxes are returned through the reference parameters into members; the button is returned so
    // that each caller connects its own search. The name is display text without a field, filled
    // by AtualizarNomes and by the handlers that react to a changed code.
    auto codigoNome = [&](QWidget* pai, QGridLayout* gl, int row, const char* rotuloTexto, const char* nomeCodigo,
                          const char* campo, const char* nomeNome, const char* hint, QLineEdit*& cod,
                          QLineEdit*& nome) {
        // A record's code: digits only, refused in words on leaving (never
        // a key dropped), bounded by its column once it is bound.
        cod = edit(pai, nomeCodigo, campo);
        ui::CaixaCodigoNumerico(cod, 9, rtl::AnsiLowerCase(rotuloTexto));
        auto* b = new QToolButton(pai);
        b->setText("...");
        b->setIcon(IconeBusca());
        b->setToolTip(QString::fromUtf8(hint));
        b->setObjectName(QString("spd") + nomeCodigo);
        nome = new QLineEdit(pai);
        nome->setObjectName(nomeNome);
        nome->setReadOnly(true);
        nome->setStyleSheet("QLineEdit { background-color: rgb(224, 224, 224); }");
        auto* w = new QWidget(pai);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cod, 1);
        h->addWidget(b);
        h->addWidget(nome, 3);
        rotulo(gl, row, 0, rotuloTexto, w, 4);
        return b;
    };
    QToolButton* spdVendedor = codigoNome(geral, g, 0, "Vendedor", "edtVendedor", "VENDEDOR_ID", "edtNomeVendedor",
                                          "Clique aqui para pesquisar os vendedores", edtVendedor, edtNomeVendedor);
    QToolButton* spdCorretor = codigoNome(geral, g, 2, "Corretor", "edtCorretor", "CORRETOR_ID", "edtNomeCorretor",
                                          "Clique aqui para pesquisar os corretores", edtCorretor, edtNomeCorretor);
    edtDataNascimento = edit(geral, "edtDataNascimento", "DNASCIMENTO", &dataFiltro);
    rotulo(g, 4, 0, "Data de Nascimento", edtDataNascimento);
    rotulo(g, 4, 1, "Doc. Estrangeiro", edit(geral, "edtDocEstrangeiro", "DOC_ESTRANGEIRO"));
    rotulo(g, 4, 2, "% Acréscimo", percentual(geral, "edtPercAcrescimo", "PERC_ACRESCIMO"));
    rotulo(g, 4, 3, "Inscr. SUFRAMA", edit(geral, "edtSuframa", "INSCR_SUFRAMA"));
    rotulo(g, 6, 0, "CRT (Código de regime tributário)",
           valores(geral, "dvcbCRT", "CRT", {"1 - Simples Nacional", "3 - Regime Normal"}, {"1", "3"}));
    rotulo(g, 6, 1, "Contribuinte de IPI", valores(geral, "dvcbIPI", "CONTRIBUINTE_IPI", {"Sim", "Não"}, {"T", "F"}));
    rotulo(g, 6, 2, "Orgão Público", valores(geral, "dvcbOrgaoPub", "LORGAO_PUB", {"Sim", "Não"}, {"T", "F"}));
    rotulo(g, 6, 3, "Inativo", valores(geral, "dvcbInativo", "LINATIVO", {"Sim", "Não"}, {"T", "F"}));
    dvcbTipoCadastro = valores(geral, "dvcbTipoCadastro", "TIPO_CADASTRO",
                               {"Normal", "Convênio", "Cheque", "Adm. Cartão"}, {"N", "C", "Q", "A"});
    rotulo(g, 8, 0, "Tipo de Cadastro", dvcbTipoCadastro);
    auto* classe =
        valores(geral, "dvcbClasseABC", "CLASSE_ABC", {"Preço A", "Preço B", "Preço de Varejo"}, {"A", "B", "C"});
    QLabel* lblClasse = rotulo(g, 8, 1, "Tabela de Preços", classe);
    // The price table may be changed only with its own right, separate from the right to alter
    // customers.
    classe->setEnabled(amb_.temPermissao("ALT_CLASSE_CLI"));
    // Hidden together with its label, yet still bound to CLASSE_ABC and registered in controles_
    // like the visible boxes.
    classe->setVisible(false);
    lblClasse->setVisible(false);
    rotulo(g, 8, 2, "Bloqueado", valores(geral, "dvcbBloqueado", "BLOQUEADO", {"Sim", "Não"}, {"T", "F"}));
    rotulo(g, 8, 3, "Sexo", valores(geral, "dvcbSexo", "SEXO", {"Masculino", "Feminino"}, {"M", "F"}));
    g->setRowStretch(10, 1);

    // 2. "&Endereços"
    QWidget* enderecos = pagina("&Endereços");
    auto* ve = new QVBoxLayout(enderecos);
    // The page of the window's highest content: its blocks close together, so
    // that the window fits the main window's document area at 1366x768.
    ve->setContentsMargins(4, 4, 4, 4);
    ve->setSpacing(2);
    fmeEndereco1 = new TfmeEndereco(amb_.Conexao().Database(), amb_.Conexao().Transaction(), enderecos);
    fmeEndereco1->setObjectName("fmeEndereco1");
    // CEPSelecionado reads this number to tell which set of address fields a frame stands for: 2
    // means the fields with the suffix "2", another value the plain ones.
    fmeEndereco1->setProperty("Tag", 1);
    fmeEndereco1->SetTitulos("ENDEREÇO 1", "(Faturamento/Trabalho)");
    fmeEndereco1->MostrarRota();
    // The field names are matched by position, so their order has to agree with the one the frame
    // expects.
    fmeEndereco1->Ligar(*vinculo_, {"ACEP", "AENDERECO", "NNUMERO", "ABAIRRO", "AUF", "ACIDADE", "COD_MUNICIPIO",
                                    "COD_PAIS", "APONTO_REFERENCIA", "ROTA_ID"});
    fmeEndereco2 = new TfmeEndereco(amb_.Conexao().Database(), amb_.Conexao().Transaction(), enderecos);
    fmeEndereco2->setObjectName("fmeEndereco2");
    fmeEndereco2->setProperty("Tag", 2);
    fmeEndereco2->SetTitulos("ENDEREÇO 2", "(Cobrança)");
    fmeEndereco2->spdCopiaEndereco->setVisible(true);
    fmeEndereco2->spdCopiaEndereco->setToolTip("Copia endereço (Faturamento/Trabalho) p Endereço (Cobrança)");
    // The same positions as in the first frame, with the second set of fields. The last place,
    // which holds ROTA_ID there, stays empty here.
    fmeEndereco2->Ligar(*vinculo_, {"ACEP2", "AENDERECO2", "NNUMERO2", "ABAIRRO2", "AUF2", "ACIDADE2", "COD_MUNICIPIO2",
                                    "COD_PAIS2", "APONTO_REFERENCIA2", ""});
    ve->addWidget(fmeEndereco1);
    ve->addWidget(fmeEndereco2);
    for (TfmeEndereco* f : {fmeEndereco1, fmeEndereco2}) {
        // The two frames and the grid of further addresses share the page:
        // each label sits close to its box, so the window fits the main
        // window's document area on a 1366x768 screen.
        if (auto* gf = qobject_cast<QGridLayout*>(f->layout())) gf->setVerticalSpacing(2);
        // Both frames come from one class, so their inner controls carry the same names. The
        // prefix keeps them apart: a child called X is stored as "fmeEndereco1.X" or
        // "fmeEndereco2.X". Without it the second frame would overwrite the first one's entries
        // and the focus would land in the wrong address.
        const std::string prefixo = f->objectName().toStdString() + ".";
        for (QWidget* w : f->findChildren<QWidget*>())
            if (!w->objectName().isEmpty()) controles_[prefixo + w->objectName().toStdString()] = w;
        // Only the CEP is taken from the chosen row. Writing it to the field makes CampoAlterado
        // fill in the street, district, city and state, so a CEP picked in the search and one
        // typed in the box follow the same path.
        f->OnCEPSelecionado = [this](TfmeEndereco& frame, const std::shared_ptr<core::IBundle>& dados) {
            CEPSelecionado(frame, dados->GetString("cep"));
        };
    }
    auto* lblOutros = new QLabel(QString::fromUtf8("ENDEREÇOS (Entrega/Residencial/Outros)"), enderecos);
    lblOutros->setStyleSheet("QLabel { font-weight: bold; color: rgb(87, 108, 147); }");
    ve->addWidget(lblOutros);
    auto grade = [&](QWidget* pai, const char* nome, std::unique_ptr<ui::TDBGridModel>& modelo) {
        auto* t = new QTableView(pai);
        t->setObjectName(nome);
        // A caller that needs an editable model stores it in the member beforehand; otherwise a
        // plain one is created. The unique_ptr member owns the model and the view merely refers to
        // it.
        if (!modelo) modelo = std::make_unique<ui::TDBGridModel>();
        t->setModel(modelo.get());
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->setDefaultSectionSize(20);
        controles_[nome] = t;
        return t;
    };
    auto editavel = std::make_unique<TDBGradeEditavel>();
    editavel->SetColunasCheck({"PRINCIPAL"});
    // A change in this list has to put the customer itself into edit, since GravarCliente returns
    // early while the customer is only being browsed and the changed address would not be saved.
    editavel->AntesDeEditar = [this] { Editar(); };
    gradeEnderecos_ = std::move(editavel);
    dbgEnderecos = grade(enderecos, "dbgEnderecos", gradeEnderecos_);
    // These settings replace the read-only, whole-row behaviour that `grade` gives to each table,
    // and therefore have to come after it.
    dbgEnderecos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    dbgEnderecos->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgEnderecos->setTabKeyNavigation(true);
    InstalarEditoresGrade(dbgEnderecos);
    ve->addWidget(dbgEnderecos, 1);

    // 3. "Contato"
    QWidget* contato = pagina("Contato");
    auto* gc = new QGridLayout(contato);
    edtCelular = edit(contato, "edtCelular", "ACELULAR", &fone);
    rotulo(gc, 0, 0, "Celular", edtCelular);
    edtFone = edit(contato, "edtFone", "AFONE", &fone);
    rotulo(gc, 0, 1, "Fone", edtFone);
    rotulo(gc, 0, 2, "Fax", edit(contato, "edtFax", "AFAX", &fone));
    rotulo(gc, 0, 3, "Whatsapp", edit(contato, "edtWhatsapp", "WHATSAPP", &fone));
    rotulo(gc, 2, 0, "Nome do Contato", edit(contato, "edtContato", "ACONTATO", &maiusculas), 2);
    rotulo(gc, 2, 2, "Cargo", edit(contato, "edtCargo", "ACARGO"), 2);
    edtEmail = edit(contato, "edtEmail", "AEMAIL");
    rotulo(gc, 4, 0, "E-mail principal", edtEmail, 2);
    rotulo(gc, 4, 2, "Site na web", edit(contato, "edtSite", "ASITE"), 2);
    edtEmailNFe = edit(contato, "edtEmailNFe", "EMAIL_NFE");
    lblEmailNFe = rotulo(gc, 6, 0, "E-mail p/ envio de Notas Fiscais Eletrônicas", edtEmailNFe, 2);
    rotulo(gc, 6, 2, "Instagram", edit(contato, "edtInstagram", "INSTAGRAM"), 2);
    rotulo(gc, 8, 0, "Facebook", edit(contato, "edtFacebook", "FACEBOOK"), 2);
    rotulo(gc, 8, 2, "Twitter", edit(contato, "edtTwitter", "TWITTER"), 2);
    rotulo(gc, 10, 0, "Forma de Tratamento", edit(contato, "edtFormaTratamento", "FORMA_TRATAMENTO"), 2);
    for (const char* n :
         {"edtEmail", "edtSite", "edtEmailNFe", "edtInstagram", "edtFacebook", "edtTwitter", "edtFormaTratamento"}) {
        // Each name in the list must have been created by `edit` above: the cast is unchecked, and
        // operator[] would add a null entry for a name that isn't there.
        auto* e = static_cast<QLineEdit*>(controles_[n]);
        // The counterpart of the upper-case handler of the state registration: textEdited prevents
        // a second call from setText, and the cursor is put back where the user was typing.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toLower());
            e->setCursorPosition(pos);
        });
    }
    gc->setRowStretch(12, 1);
    // A missing function counts as a company that issues no electronic invoices. The answer is
    // taken once, so a later change of the setting shows in the next window that is opened.
    const bool nfe = amb_.emiteNFe && amb_.emiteNFe();
    lblEmailNFe->setVisible(nfe);
    edtEmailNFe->setVisible(nfe);

    // 4. "Aprovação de Crédito": always hidden.
    PageControl1->setTabVisible(PageControl1->indexOf(pagina("Aprovação de Crédito")), false);

    // 5. "Anexos"
    QWidget* anexos = pagina("Anexos");
    auto* va = new QVBoxLayout(anexos);
    auto* ga = new QGridLayout();
    va->addLayout(ga);
    // The path and the subject are working values for InserirAnexo and belong to no field, so
    // neither box is bound.
    edtAnexo = new QLineEdit(anexos);
    edtAnexo->setObjectName("edtAnexo");
    edtAnexo->setStyleSheet("QLineEdit { background-color: rgb(224, 224, 224); }");
    btnSelecionarAnexo = new QToolButton(anexos);
    btnSelecionarAnexo->setObjectName("btnSelecionarAnexo");
    btnSelecionarAnexo->setText("...");
    edtDescricaoAnexo = new QLineEdit(anexos);
    edtDescricaoAnexo->setObjectName("edtDescricaoAnexo");
    btnInserirAnexo = new QToolButton(anexos);
    btnInserirAnexo->setObjectName("btnInserirAnexo");
    btnInserirAnexo->setText("Inserir");
    btnExcluirAnexo = new QToolButton(anexos);
    btnExcluirAnexo->setObjectName("btnExcluirAnexo");
    btnExcluirAnexo->setText("Excluir");
    btnExcluirAnexo->setToolTip(QString::fromUtf8("Exclui o anexo selecionado na grade"));
    ga->addWidget(btnExcluirAnexo, 1, 4);
    ga->addWidget(new QLabel("Anexo", anexos), 0, 0);
    ga->addWidget(edtAnexo, 1, 0);
    ga->addWidget(btnSelecionarAnexo, 1, 1);
    ga->addWidget(new QLabel(QString::fromUtf8("Assunto / Descrição"), anexos), 0, 2);
    ga->addWidget(edtDescricaoAnexo, 1, 2);
    ga->addWidget(btnInserirAnexo, 1, 3);
    ga->setColumnStretch(0, 1);
    ga->setColumnStretch(2, 1);
    connect(btnSelecionarAnexo, &QToolButton::clicked, this, [this] {
        // Choosing a file only writes its path into the box. The file is examined and read when
        // the user presses the insert button, so it may still change or vanish in between.
        QFileDialog escolha(this);
        escolha.setNameFilters(ui::FiltrosArquivo(QString::fromUtf8(kFiltroAnexos)));
        escolha.setFileMode(QFileDialog::ExistingFile);
        ui::PrepararDialogoArquivo(escolha);
        if (ui::ExecDialog(escolha) == ui::mrOk && !escolha.selectedFiles().isEmpty())
            edtAnexo->setText(escolha.selectedFiles().first());
    });
    // Operations of this window refuse by throwing, and Qt does not support exceptions that pass
    // through its signal delivery. Their slots therefore go through ui::CallHandler.
    connect(btnInserirAnexo, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { InserirAnexo(); }); });
    connect(btnExcluirAnexo, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { ExcluirAnexo(); }); });
    dbgAnexos = grade(anexos, "dbgAnexos", gradeAnexos_);
    connect(dbgAnexos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        ui::CallHandler([this, i] {
            // AbrirAnexo works on the current record of the attachments, so the clicked row must
            // become current first; otherwise another attachment could be opened.
            gradeAnexos_->SetCurrentRow(i.row());
            AbrirAnexo();
        });
    });
    dbgAnexos->setStyleSheet("QTableView { background-color: white; }");
    va->addWidget(dbgAnexos);

    // 6. "Referências Comerciais"
    QWidget* refs = pagina("Referências Comerciais");
    auto* vr = new QVBoxLayout(refs);
    auto refsEditavel = std::make_unique<TDBGradeEditavel>();
    refsEditavel->SetMaiusculas(false);
    // As with the addresses, the first change to a reference puts the customer into edit so that
    // the save takes it along.
    refsEditavel->AntesDeEditar = [this] { Editar(); };
    gradeRefComerciais_ = std::move(refsEditavel);
    dbgRefComerciais = grade(refs, "dbgRefComerciais", gradeRefComerciais_);
    dbgRefComerciais->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
    dbgRefComerciais->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgRefComerciais->setTabKeyNavigation(true);
    InstalarEditoresGrade(dbgRefComerciais);
    vr->addWidget(dbgRefComerciais);

    // 7. "Obervações"
    QWidget* obs = pagina("Obervações");
    auto* vo = new QVBoxLayout(obs);
    memObservacoes = new QPlainTextEdit(obs);
    memObservacoes->setObjectName("memObservacoes");
    memObservacoes->setToolTip("Pressione o botão direito para editar/procurar etc...");
    AplicarFiltro(memObservacoes, observacao);
    vinculo_->Ligar(memObservacoes, "OBSERVACOES");
    controles_["memObservacoes"] = memObservacoes;
    vo->addWidget(memObservacoes);

    // 8. "&Outros"
    QWidget* outros = pagina("&Outros");
    auto* go = new QGridLayout(outros);
    rotulo(go, 0, 0, "Nome da Mãe", edit(outros, "edtNomeMae", "ANOMEMAE", &maiusculas), 2);
    rotulo(go, 0, 2, "Referências", edit(outros, "edtReferencias", "AREFERENCIAS", &maiusculas), 2);
    rotulo(go, 2, 0, "Naturalidade", edit(outros, "edtNaturalidade", "ANATURALIDADE", &maiusculas), 2);
    QToolButton* spdConvenio = codigoNome(outros, go, 4, "Convênio", "edtConvenio", "PARENT_ID", "edtNomeConvenio",
                                          "Clique aqui para pesquisar os convênios", edtConvenio, edtNomeConvenio);
    QToolButton* spdTransp =
        codigoNome(outros, go, 6, "Transportadora", "edtTransportadora", "TRANSPORTADORA_ID", "edtNomeTransportadora",
                   "Clique aqui para pesquisar os transportadores", edtTransportadora, edtNomeTransportadora);
    rotulo(go, 8, 0, "% Desconto", percentual(outros, "edtDescConv", "NDESCCONV"));
    auto* cadastro = edit(outros, "edtDataCadastro", "DCADASTRO");
    cadastro->setReadOnly(true);
    rotulo(go, 8, 1, "Data do Cadastro", cadastro);
    auto* naoDestacar = new QCheckBox(
        QString::fromUtf8("Não destacar referência do produto na nota fiscal ainda q esteja configurado globalmente "
                          "para destacar?"),
        outros);
    naoDestacar->setObjectName("chkNaoDestacRefProdNfe");
    vinculo_->Ligar(naoDestacar, "NAO_DESTAC_REF_PROD_NFE");
    go->addWidget(naoDestacar, 10, 0, 1, 4);
    go->setRowStretch(11, 1);

    // 9. "Dados do Empregador"
    QWidget* empregador = pagina("Dados do Empregador");
    auto* ge = new QGridLayout(empregador);
    // Does for the employer page what `edit` does for the customer, with the other binding. Using
    // `edit` here would write the employer's ACGC, ACEP or AFONE into the customer's fields of the
    // same name.
    auto campoEmp = [&](int row, int col, const char* texto, const char* nome, const char* campo,
                        TFiltroTecla* filtro = nullptr, int span = 1) {
        auto* e = new QLineEdit(empregador);
        e->setObjectName(nome);
        if (filtro) AplicarFiltro(e, *filtro);
        vinculoEmpregador_->Ligar(e, campo);
        controles_[nome] = e;
        rotulo(ge, row, col, texto, e, span);
        return e;
    };
    campoEmp(0, 0, "Razão Social", "edtEmpRazaoSocial", "ARAZAOSOCIAL", nullptr, 2);
    campoEmp(0, 2, "Nome Fantasia", "edtEmpFantasia", "ANOMEFANTASIA", &maiusculas, 2);
    edtEmpregadorCNPJ = campoEmp(2, 0, "CNPJ", "edtEmpCNPJ", "ACGC", &numeros);
    campoEmp(2, 1, "IE", "edtEmpIE", "ACGF", &numeros);
    campoEmp(2, 2, "IM", "edtEmpIM", "IM", &numeros);
    campoEmp(2, 3, "CEP", "edtEmpCEP", "ACEP");
    campoEmp(4, 0, "Endereço", "edtEmpEndereco", "AENDERECO", nullptr, 2);
    campoEmp(4, 2, "Numero", "edtEmpNumero", "NNUMERO");
    campoEmp(4, 3, "Bairro", "edtEmpBairro", "ABAIRRO", &maiusculas);
    // State and city lists: the cities are those of the chosen state.
    dlcbEmpUF = new QComboBox(empregador);
    dlcbEmpUF->setObjectName("dlcbEmpUF");
    for (const auto& l : LerLinhas(amb_.Conexao(), "select auf, anomeuf, acoduf from regioes order by auf")) {
        // An entry holds three things: the text shown, the state's letters as its normal data,
        // which is what the binding to AUF uses, and the state's code one role further. A row of
        // "SP", "SAO PAULO" and "35" shows "SP - SAO PAULO", stores "SP" and keeps 35 for the city
        // query.
        dlcbEmpUF->addItem(Q(l[0]) + " - " + Q(l[1]), Q(l[0]));
        dlcbEmpUF->setItemData(dlcbEmpUF->count() - 1, Q(l[2]), Qt::UserRole + 1);
    }
    // A combo box selects its first entry when it is filled. Clearing that choice keeps a state
    // from appearing that nobody chose, and doing so before the signal is connected avoids a
    // needless city query.
    dlcbEmpUF->setCurrentIndex(-1);
    dlcbEmpCidade = new QComboBox(empregador);
    dlcbEmpCidade->setObjectName("dlcbEmpCidade");
    dlcbEmpCidade->setMaxVisibleItems(16);
    // The signal also comes when the state is set by program, so the city list follows a newly
    // shown employer as well as the user's own choice.
    connect(dlcbEmpUF, &QComboBox::currentIndexChanged, this, [this](int) { CarregarCidadesEmpregador(); });
    vinculoEmpregador_->LigarLista(dlcbEmpUF, "AUF");
    vinculoEmpregador_->LigarLista(dlcbEmpCidade, "ACIDADE");
    controles_["dlcbEmpUF"] = dlcbEmpUF;
    controles_["dlcbEmpCidade"] = dlcbEmpCidade;
    rotulo(ge, 6, 0, "UF", dlcbEmpUF);
    rotulo(ge, 6, 1, "Cidade:", dlcbEmpCidade);
    ui::SetOnExit(dlcbEmpCidade, [this] { SairCidadeEmpregador(); });
    campoEmp(6, 2, "Fone", "edtEmpFone", "AFONE");
    campoEmp(6, 3, "Fax", "edtEmpFax", "AFAX");
    campoEmp(8, 0, "E-Mail:", "edtEmpEmail", "AEMAIL", nullptr, 2);
    campoEmp(8, 2, "Endereço na Web:", "edtEmpWeb", "AENDERECOWEB", nullptr, 2);
    ge->setRowStretch(10, 1);
    // The employer's CNPJ is refused once per leave, as the customer's own: the
    // exit check says so and keeps the focus in the box; only a number it
    // accepts reaches the employer row then (the row's own check would refuse
    // the same number a second time).
    disconnect(edtEmpregadorCNPJ, &QLineEdit::editingFinished, vinculoEmpregador_, nullptr);
    ui::SetOnExit(edtEmpregadorCNPJ, [this] {
        core::TCNPJ::Validar(edtEmpregadorCNPJ->text().toStdString());
        vinculoEmpregador_->GravarPendentes();
    });

    // Toolbar: the print button hidden, "Criar Forn." (hidden) and "Situação".
    tbImprimir->setVisible(false);
    actCriarForn = MainToolBar->addAction("Criar Forn.");
    actCriarForn->setObjectName("actCriarForn");
    actCriarForn->setVisible(false);
    actConsultarSituacao = MainToolBar->addAction(IconeDaBarra(67), QString::fromUtf8("Situação"));
    actConsultarSituacao->setObjectName("actConsultarSituacao");

    // The record actions run this window's operations.
    for (QAction* a : {tbIncluir, tbSalvar, tbCancelar, tbExcluir}) disconnect(a, &QAction::triggered, this, nullptr);
    connect(tbIncluir, &QAction::triggered, this, [this] { ui::CallHandler([this] { IncluirCliente(); }); });
    connect(tbSalvar, &QAction::triggered, this, [this] { ui::CallHandler([this] { GravarCliente(); }); });
    connect(tbCancelar, &QAction::triggered, this, [this] { ui::CallHandler([this] { CancelarCliente(); }); });
    connect(tbExcluir, &QAction::triggered, this, [this] { ui::CallHandler([this] { ExcluirCliente(); }); });
    connect(actCriarForn, &QAction::triggered, this, [this] { ui::CallHandler([this] { CriarFornecedor(); }); });
    connect(actConsultarSituacao, &QAction::triggered, this, [this] {
        ui::CallHandler([this] {
            // With no customer open there is nothing to ask about, and the action does nothing.
            // Otherwise the environment's function comes first, then the program-wide one; if
            // neither is set the click has no effect.
            if (clientes_->Vazio()) return;
            const int cliente = clientes_->DataSet().FieldByName("ACODCLIENTE").AsInteger();
            if (amb_.consultarSituacao)
                amb_.consultarSituacao(cliente);
            else if (ConsultaSituacaoCliente())
                ConsultaSituacaoCliente()(cliente);
        });
    });
    connect(actPesquisa, &QAction::triggered, this, [this] { ui::CallHandler([this] { PesquisarPorF3(); }); });
    connect(spdCarregarDadosSefaz, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { CarregarDadosReceita(); }); });
    connect(spdFindCliente, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { PesquisarCliente(); }); });
    connect(fmeEndereco2->spdCopiaEndereco, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { CopiarEndereco(); }); });
    // The record goes into edit only after a person has been chosen, so a closed search leaves a
    // browsed customer untouched. The name box isn't written here: the changed field reaches
    // CampoAlterado, which looks the name up.
    auto pesquisaVendedor = [this](int opcoes, const char* campo) {
        std::shared_ptr<core::IBundle> r;
        if (!TfrmDlgPesquisaVendedor::PesquisarDados(amb_.Conexao().Database(), r, opcoes)) return;
        Editar();
        clientes_->DataSet().FieldByName(campo).SetValue(rtl::Variant(r->GetInteger("codigo")));
    };
    // The search function is a local of the constructor, so the slot keeps its own copy; a
    // reference would dangle by the time of the first click.
    connect(spdVendedor, &QToolButton::clicked, this,
            [this, pesquisaVendedor] { ui::CallHandler([&] { pesquisaVendedor(1, "VENDEDOR_ID"); }); });
    connect(spdCorretor, &QToolButton::clicked, this,
            [this, pesquisaVendedor] { ui::CallHandler([&] { pesquisaVendedor(2, "CORRETOR_ID"); }); });
    connect(spdConvenio, &QToolButton::clicked, this, [this] {
        ui::CallHandler([this] {
            std::shared_ptr<core::IBundle> r;
            const std::string exibirFone = brevanto::OpcoesPesquisaClientes()->GetStringDef("ExibirFone", "False");
            // The options travel as one text of name and value pairs, for example
            // "ExibirConvenios=True;ExibirFone=False". Whether phones appear comes from the
            // general search options and is passed on here.
            if (!TfrmDlgPesquisaCliente::PesquisarComTexto(
                    r, rtl::Format("%s=True;%s=%s", "ExibirConvenios", "ExibirFone", exibirFone), false))
                return;
            Editar();
            clientes_->DataSet().FieldByName("PARENT_ID").SetValue(rtl::Variant(r->GetInteger("codigo")));
            // Written directly because CampoAlterado has no branch for PARENT_ID; without this
            // line the box would keep the previous name until the next AtualizarNomes.
            edtNomeConvenio->setText(QString::fromStdString(r->GetString("nome")));
        });
    });
    connect(spdTransp, &QToolButton::clicked, this, [this] {
        ui::CallHandler([this] {
            std::shared_ptr<core::IBundle> r;
            if (!TfrmDlgPesquisaForn::PesquisarComTexto(r, rtl::Format("%s=True;", "ExibirTransportadores"), false))
                return;
            Editar();
            clientes_->DataSet().FieldByName("TRANSPORTADORA_ID").SetValue(rtl::Variant(r->GetInteger("codigo")));
            // TRANSPORTADORA_ID has no branch in CampoAlterado either, so the name is taken from
            // the search result.
            edtNomeTransportadora->setText(QString::fromStdString(r->GetString("nome")));
        });
    });
    // The name follows the typed text on leaving the box. When the code isn't found the name is
    // emptied, so that the name of an earlier code doesn't stay beside a new one.
    ui::SetOnExit(edtConvenio, [this] {
        std::string nome;
        if (!NaBaseDe(*clientes_, brevanto::TClientes::LocalizarNomeCliente)(Aparado(edtConvenio->text()), nome))
            nome.clear();
        edtNomeConvenio->setText(QString::fromStdString(nome));
    });
    ui::SetOnExit(edtTransportadora, [this] {
        std::string nome;
        if (!NaBaseDe(*clientes_, brevanto::TFornecedores::LocalizarNomeTransportadora)(
                Aparado(edtTransportadora->text()), nome))
            nome.clear();
        edtNomeTransportadora->setText(QString::fromStdString(nome));
    });
    // The box's own exit (a focus handler set here would replace it) shows the
    // typed code as a number, without the "0" a click left before the digits.
    edtCodigo->OnExit = [this](TqvCustomEdit&) { AbrirPorCodigo(); };
    ui::SetOnExit(edtCPF, [this] { core::TCPF::Validar(edtCPF->text().toStdString()); });
    ui::SetOnExit(edtCNPJ, [this] { core::TCNPJ::Validar(edtCNPJ->text().toStdString()); });
    // The box already has a handler when this runs, if its binding set one. It is kept and called
    // first, and the document boxes are switched after it; assigning a new handler outright would
    // lose it.
    dvcbTipoPessoa->OnChange = [this, anterior = dvcbTipoPessoa->OnChange](TqvDbValueCombobox& s) {
        if (anterior) anterior(s);
        AplicarTipoPessoa();
    };
    // Field changes arrive here whatever made them: typing, a search, the registry data or a
    // pasted record. That is why CampoAlterado needs its guard against changes it makes itself.
    vinculo_->OnCampoAlterado = [this](db::TField& f) { CampoAlterado(f.FieldName()); };
    vinculo_->OnDadosAlterados = [this] { AtualizarAcoes(); };
    dbgEnderecos->installEventFilter(this);
    edtCPF->installEventFilter(this);
    dbgRefComerciais->installEventFilter(this);
    edtCNPJ->installEventFilter(this);

    // The customer object, opened on no row.
    brevanto::TClientesMD& c = CriarClientes();
    c.Localizar(rtl::Variant(-1));
    // The data sets are handed over only now, with the boxes bound and the change handlers in
    // place. The destructor takes them away again before the customer object dies.
    vinculo_->SetDataSet(&c.DataSet());
    vinculoEmpregador_->SetDataSet(&c.cdsEmpregador);
    // The position of a column matters outside this list: eventFilter puts the cursor of a new
    // address in column 2, which is DESCRICAO. A column inserted before it moves that starting
    // cell.
    gradeEnderecos_->SetColumns({{"PRINCIPAL", "", 4, true, ui::TColumnAlignment::Center, ""},
                                 {"TIPO", "", 4, true, ui::TColumnAlignment::Default, ""},
                                 {"DESCRICAO", "", 20, true, ui::TColumnAlignment::Default, ""},
                                 {"ACEP", "CEP", 9, true, ui::TColumnAlignment::Default, ""},
                                 {"AENDERECO", "Logradouro", 30, true, ui::TColumnAlignment::Default, ""},
                                 {"NNUMERO", "Número", 6, true, ui::TColumnAlignment::Default, ""},
                                 {"AUF", "UF", 3, true, ui::TColumnAlignment::Default, ""},
                                 {"ACIDADE", "Cidade", 20, true, ui::TColumnAlignment::Default, ""},
                                 {"COD_MUNICIPIO", "Cód. Município", 8, true, ui::TColumnAlignment::Default, ""},
                                 {"ABAIRRO", "Bairro", 15, true, ui::TColumnAlignment::Default, ""},
                                 {"APONTO_REFERENCIA", "", 20, true, ui::TColumnAlignment::Default, ""}});
    gradeEnderecos_->SetDataSet(&c.cdsEnderecos);
    gradeAnexos_->SetColumns({{"DATA_HORA", "Data/Hora", 16, true, ui::TColumnAlignment::Default, ""},
                              {"DESCRICAO", "Assunto", 30, true, ui::TColumnAlignment::Default, ""},
                              {"NOME_ARQUIVO", "Arquivo", 25, true, ui::TColumnAlignment::Default, ""},
                              {"USUARIO_ID", "Usuário", 6, true, ui::TColumnAlignment::Default, ""},
                              {"ANOMEUSUARIO", "Nome do usuário", 20, true, ui::TColumnAlignment::Default, ""}});
    gradeAnexos_->SetDataSet(&c.cdsAnexos);
    // A new reference starts in column 0, so the company name has to stay first.
    gradeRefComerciais_->SetColumns({{"NOME_EMPRESA", "", 25, true, ui::TColumnAlignment::Default, ""},
                                     {"FONE", "", 12, true, ui::TColumnAlignment::Default, ""},
                                     {"CLIENTE_DESDE", "", 10, true, ui::TColumnAlignment::Default, ""},
                                     {"LIMITE_CREDITO", "", 10, true, ui::TColumnAlignment::Default, ""},
                                     {"VR_MAIOR_COMPRA", "", 10, true, ui::TColumnAlignment::Default, ""},
                                     {"PRAZO_PGTO", "", 8, true, ui::TColumnAlignment::Default, ""},
                                     {"CONTATO", "", 15, true, ui::TColumnAlignment::Default, ""},
                                     {"OBSERVACOES", "", 30, true, ui::TColumnAlignment::Default, ""}});
    gradeRefComerciais_->SetDataSet(&c.cdsRefComerciais);
    // The editable grids' columns as wide as their widths in characters and
    // never narrower than their titles.
    LargurasDasColunas(*gradeEnderecos_, *dbgEnderecos);
    LargurasDasColunas(*gradeRefComerciais_, *dbgRefComerciais);
    SetCamposChave({"ACODCLIENTE"});
    SetDataSet(&c.DataSet());
    PageControl1->setCurrentIndex(0);
    AplicarTipoPessoa();
    AtualizarAcoes();  // the user's rights on the tool bar from the start
}

// clientes_ is a member and is destroyed before the base class deletes the child widgets and
// bindings. Detaching the data sets first keeps those from reaching into a customer object that no
// longer exists.
TfrmCadClientes::~TfrmCadClientes() {
    SetDataSet(nullptr);
    vinculo_->SetDataSet(nullptr);
    vinculoEmpregador_->SetDataSet(nullptr);
    gradeEnderecos_->SetDataSet(nullptr);
    gradeAnexos_->SetDataSet(nullptr);
    gradeRefComerciais_->SetDataSet(nullptr);
}

// Runs at each showing of the window and not just the first, so it reloads the customer before the
// names, which are looked up from the codes in the boxes.
void TfrmCadClientes::showEvent(QShowEvent* event) {
    TfrmCadDataSet::showEvent(event);
    ReabrirGravado();
    AtualizarNomes();
    if (edtCodigo->isEnabled()) edtCodigo->setFocus();
    // Coming back to this window (another one in front meanwhile) shows the
    // customer as stored too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !ligadoAoQuadro_) {
        // The window learns its MDI frame only once it has been placed in one, hence the test here
        // and not in the constructor. The flag keeps repeated showings from adding further
        // connections, each of which would reload the customer once more.
        ligadoAoQuadro_ = true;
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { ui::CallHandler([this] { ReabrirGravado(); }); });
    }
}

// Reads the shown customer from the database again. It acts only while a record is being browsed:
// in edit or insert a reload would throw away what the user typed, and an empty set has no code to
// reopen.
void TfrmCadClientes::ReabrirGravado() {
    db::TDataSet& ds = clientes_->DataSet();
    if (ds.State() != db::dsBrowse || ds.IsEmpty()) return;
    // The code is copied before the reload, which replaces the row it comes from.
    const int codigo = ds.FieldByName("ACODCLIENTE").AsInteger();
    // The list names the stored values of "Normal", "Convênio" and "Cheque" from the registration
    // type box; "A" is left out. AbrirPorCodigo and PesquisarCliente pass the same list, so what
    // can be opened can also be reloaded.
    if (!clientes_->AbrirPorCodigo(codigo, "N,C,Q")) {
        // Deleted meanwhile: nothing is shown any more.
        edtCodigo->SetText("0");
    } else {
        edtCodigo->SetText(std::to_string(codigo));
    }
    AtualizarNomes();
    AplicarTipoPessoa();
    AtualizarAcoes();
}

// Returning true ends the key's journey, returning false passes it to the watched widget, and the
// last line gives it to the base class. The document boxes are tested first, then the two editable
// grids.
bool TfrmCadClientes::eventFilter(QObject* watched, QEvent* event) {
    // F3 in a document box runs the registry lookup whatever modifier keys are held; the box
    // claims the key first so that no shortcut takes it.
    if ((watched == edtCPF || watched == edtCNPJ) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        event->accept();
        if (event->type() == QEvent::KeyPress) ui::CallHandler([this] { CarregarDadosReceita(); });
        return true;
    }
    // The save and insert shortcuts and Enter belong to the further-addresses grid while it has the focus.
    if (event->type() == QEvent::KeyPress && QApplication::focusWidget() == dbgEnderecos) {
        // With the focus in the grid, a key seen through another watched object is let go without
        // reaching the base class. This way one key press is handled once, at the grid itself.
        if (watched != dbgEnderecos) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        db::TDataSet& e = clientes_->cdsEnderecos;
        // An empty list counts as standing on its last row, so Down starts the first address. With
        // three rows the last is row 2, and Down on rows 0 and 1 just moves the cursor.
        const bool ultima = e.IsEmpty() || dbgEnderecos->currentIndex().row() == gradeEnderecos_->rowCount() - 1;
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Down && ultima)) {
            // A new further address (Insert, or Down on the last row).
            ui::CallHandler([this, &e] {
                // The customer goes into edit before the row is added, so the save will include
                // it. The model must then count its rows again, because the new cell is found from
                // rowCount(): with two addresses before, the count becomes 3 and the cursor goes
                // to row 2.
                Editar();
                e.Append();
                static_cast<TDBGradeEditavel*>(gradeEnderecos_.get())->AtualizarLinhas();
                dbgEnderecos->setCurrentIndex(gradeEnderecos_->index(gradeEnderecos_->rowCount() - 1, 2));
            });
            return true;
        }
        // Plain F3 only, unlike in the document boxes, where held modifier keys make no
        // difference. PesquisarCepEndereco decides whether the cell is one that can be searched.
        if (k->key() == Qt::Key_F3 && k->modifiers() == Qt::NoModifier) {
            ui::CallHandler([this] { PesquisarCepEndereco(); });
            return true;
        }
        return false;
    }
    // The references grid takes its keys itself; Insert, or Down on the last row, adds a reference.
    if (event->type() == QEvent::KeyPress && QApplication::focusWidget() == dbgRefComerciais) {
        if (watched != dbgRefComerciais) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        db::TDataSet& r = clientes_->cdsRefComerciais;
        const bool ultima =
            r.IsEmpty() || dbgRefComerciais->currentIndex().row() == gradeRefComerciais_->rowCount() - 1;
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Down && ultima)) {
            ui::CallHandler([this, &r] {
                Editar();
                // A reference still being typed is posted before the next one is appended. Should
                // the post throw, the append isn't reached and the user stays with the unfinished
                // row.
                if (r.State() == db::dsEdit || r.State() == db::dsInsert) r.Post();
                r.Append();
                static_cast<TDBGradeEditavel*>(gradeRefComerciais_.get())->AtualizarLinhas();
                dbgRefComerciais->setCurrentIndex(gradeRefComerciais_->index(gradeRefComerciais_->rowCount() - 1, 0));
            });
            return true;
        }
        return false;
    }
    return TfrmCadDataSet::eventFilter(watched, event);
}

// Refills the cities for the chosen state and keeps the selected city if the new list has it. The
// signals are blocked meanwhile, so that emptying and filling the list isn't taken for a choice of
// the user. A city the new state lacks gives -1 from findData, which leaves the box without a
// selection.
void TfrmCadClientes::CarregarCidadesEmpregador() {
    const QString atual = dlcbEmpCidade->currentData().toString();
    QSignalBlocker b(dlcbEmpCidade);
    dlcbEmpCidade->clear();
    const int uf = dlcbEmpUF->currentIndex();
    if (uf >= 0) {
        // The number stored one role after the state's letters links the two tables. The
        // description serves both as text and as data, because the employer row keeps the city by
        // name.
        for (const auto& l : LerLinhas(amb_.Conexao(),
                                       "select cidade_cod_ibge, cidade_descricao from cidade where uf_cod_ibge = "
                                       ":acoduf order by cidade_descricao",
                                       "acoduf", rtl::Variant(dlcbEmpUF->itemData(uf, Qt::UserRole + 1).toInt())))
            dlcbEmpCidade->addItem(Q(l[1]), Q(l[1]));
    }
    dlcbEmpCidade->setCurrentIndex(atual.isEmpty() ? -1 : dlcbEmpCidade->findData(atual));
}

// An empty choice is accepted. Otherwise the name must occur in the city table; the query doesn't
// restrict it to the chosen state, since the list it comes from is already limited to that state.
void TfrmCadClientes::SairCidadeEmpregador() {
    const std::string cidade = dlcbEmpCidade->currentData().toString().toStdString();
    if (cidade.empty()) return;
    const auto l = LerLinhas(amb_.Conexao(), "select count(*) from cidade where cidade_descricao = :cidade", "cidade",
                             rtl::Variant(cidade));
    if (l.empty() || l[0][0] == "0") throw rtl::Exception("Cidade não localizada");
}

// Called before each change the window makes to the customer or its lists. It may be called
// repeatedly: a record already in edit or insert is left as it is, so an insertion isn't
// disturbed.
void TfrmCadClientes::Editar() {
    db::TDataSet& ds = clientes_->DataSet();
    if (!Editando(ds)) ds.Edit();
}

// FindField gives null for a column the data set lacks, and that reads as empty text here, where
// FieldByName is used for columns that must exist.
std::string TfrmCadClientes::TextoCampo(const char* campo) {
    db::TField* f = clientes_->DataSet().FindField(campo);
    return f ? f->AsString() : std::string();
}

// Only "Jurídica" shows the CNPJ box; an unselected type, index -1, falls to the CPF like
// "Física". The hidden box keeps its content, so switching back and forth loses nothing.
void TfrmCadClientes::AplicarTipoPessoa() {
    const bool juridica = dvcbTipoPessoa->currentIndex() == 1;
    edtCNPJ->setVisible(juridica);
    edtCPF->setVisible(!juridica);
}

// Looks the four names up again from the codes in the boxes. An empty code clears its name without
// a query, and so does a code that isn't found. It reads the boxes and not the fields, so it must
// run after they show the new record.
void TfrmCadClientes::AtualizarNomes() {
    auto nome = [](QLineEdit* codigo, QLineEdit* caixa,
                   const std::function<bool(const std::string&, std::string&)>& f) {
        const std::string c = Aparado(codigo->text());
        std::string n;
        if (!c.empty() && !f(c, n)) n.clear();
        caixa->setText(QString::fromStdString(n));
    };
    nome(edtVendedor, edtNomeVendedor, NaBaseDe(*clientes_, brevanto::TVendedores::LocalizarNomeVendedor));
    nome(edtCorretor, edtNomeCorretor, NaBaseDe(*clientes_, brevanto::TVendedores::LocalizarNomeVendedor));
    nome(edtConvenio, edtNomeConvenio, NaBaseDe(*clientes_, brevanto::TClientes::LocalizarNomeCliente));
    nome(edtTransportadora, edtNomeTransportadora,
         NaBaseDe(*clientes_, brevanto::TFornecedores::LocalizarNomeTransportadora));
}

// Reacts to a changed customer field, whose name is compared in lower case. A CEP fills its
// address, the person type switches the document boxes, a seller or broker code brings the name,
// and a city brings its municipality code. Other fields pass through without effect.
void TfrmCadClientes::CampoAlterado(const std::string& nomeCampo) {
    const QString campo = QString::fromStdString(nomeCampo).toLower();
    db::TDataSet& ds = clientes_->DataSet();
    if ((campo == "acep" || campo == "acep2") && !preenchendoCep_) {
        // The suffix selects the address: a change of "acep2" gives "2", so "auf" becomes "auf2"
        // and the first address stays untouched.
        const std::string s = campo == "acep2" ? "2" : "";
        const std::string cep = ds.FieldByName("acep" + s).AsString();
        // Writing the city below calls this method again from within. The flag makes that inner
        // call skip both the CEP and the city branch, so the municipality code found with the CEP
        // isn't replaced by the one shown in the frame.
        preenchendoCep_ = true;
        try {
            brevanto::TCEPS ceps(&amb_.Conexao().Database(), &amb_.Conexao().Transaction(),
                                 ConsultaCepCadClientes(amb_.consultaCep));
            // An empty CEP isn't looked up and counts as not found, so erasing the CEP also clears
            // the five fields below.
            const bool achou = !cep.empty() && ceps.Localizar(rtl::Variant(cep));
            auto poe = [&](const std::string& nome, const std::string& valor) {
                // A field without a found value is cleared and not left alone; otherwise the
                // street of the previous CEP would stand beside the new one. The house number and
                // the reference point aren't touched, as a CEP says nothing about them.
                db::TField& f = ds.FieldByName(nome + s);
                if (achou && !valor.empty())
                    f.SetAsString(valor);
                else
                    f.Clear();
            };
            poe("aendereco", achou ? ceps.GetLogradouroCompleto() : "");
            poe("abairro", achou ? ceps.GetBairro_Descricao() : "");
            poe("acidade", achou ? ceps.GetCidade_Descricao() : "");
            poe("cod_municipio", achou ? ceps.GetCidade_Cod_Ibge() : "");
            poe("auf", achou ? ceps.GetAUF() : "");
        } catch (...) {
            // The flag has to be lowered before the error goes on. Left raised, it would make the
            // window ignore each later change of a CEP or city.
            preenchendoCep_ = false;
            throw;
        }
        preenchendoCep_ = false;
        return;
    }
    if (campo == "atipo") {
        AplicarTipoPessoa();
        return;
    }
    if (campo == "vendedor_id" || campo == "corretor_id") {
        const bool vendedor = campo == "vendedor_id";
        QLineEdit* caixa = vendedor ? edtNomeVendedor : edtNomeCorretor;
        db::TField& f = ds.FieldByName(nomeCampo);
        std::string n;
        // A null code leaves the name empty, while a code that isn't in the table puts a notice in
        // the name box. Nothing is thrown, so the user can go on and correct the code.
        if (!f.IsNull() && !NaBaseDe(*clientes_, brevanto::TVendedores::LocalizarNomeVendedor)(f.AsString(), n))
            n = vendedor ? "Vendedor não cadastrado" : "Corretor não cadastrado";
        caixa->setText(QString::fromStdString(n));
        return;
    }
    if ((campo == "acidade" || campo == "acidade2") && !preenchendoCep_) {
        TfmeEndereco* frame = campo == "acidade" ? fmeEndereco1 : fmeEndereco2;
        // Clearing the city keeps the municipality code as it is, and so does a frame that has no
        // code for its city. The code is overwritten only with a value that is known.
        if (ds.FieldByName(nomeCampo).IsNull()) return;
        const std::string codigo = frame->CodigoIBGECidade();
        if (codigo.empty()) return;
        Editar();
        ds.FieldByName(campo == "acidade" ? "cod_municipio" : "cod_municipio2").SetAsString(codigo);
    }
}

// Sets just the CEP of the address the frame stands for. The change then reaches CampoAlterado,
// which fills the other fields of that address.
void TfrmCadClientes::CEPSelecionado(TfmeEndereco& frame, const std::string& cep) {
    Editar();
    clientes_->DataSet().FieldByName(frame.property("Tag").toInt() == 2 ? "acep2" : "acep").SetAsString(cep);
}

// Searches a CEP for the selected further address. It does nothing unless the cursor is in the CEP
// column, so F3 elsewhere in the grid has no effect.
void TfrmCadClientes::PesquisarCepEndereco() {
    const QModelIndex atual = dbgEnderecos->currentIndex();
    if (!atual.isValid() || gradeEnderecos_->ColumnOfField("ACEP") != atual.column()) return;
    if (!amb_.podeConsultar("CEPS")) AcessoNegado();
    std::shared_ptr<core::IBundle> r;
    if (!TfrmDlgPesquisaCEP::Pesquisar(amb_.Conexao().Database(), amb_.Conexao().Transaction(), r)) return;
    // The data set is moved to the row of the selected cell before writing, since its current
    // record need not be that row. The customer and the address are two data sets, so each has to
    // be put into edit.
    gradeEnderecos_->SetCurrentRow(atual.row());
    Editar();
    db::TDataSet& e = clientes_->cdsEnderecos;
    if (!Editando(e)) e.Edit();
    e.FieldByName("acep").SetAsString(r->GetString("cep"));
}

void TfrmCadClientes::CopiarEndereco() {
    Editar();
    db::TDataSet& ds = clientes_->DataSet();
    // The flag stops CampoAlterado from looking up the copied CEP and its city. Without it the
    // look-up would overwrite the copy with what the CEP service returns, although the user may
    // have corrected the first address by hand.
    preenchendoCep_ = true;
    // Each field goes to its namesake with a "2", as "acep" to "acep2". Values are copied as
    // variants, so an empty field empties its counterpart. ROTA_ID isn't in the list, as the
    // second address has none.
    for (const char* c : {"acep", "cod_pais", "auf", "acidade", "cod_municipio", "abairro", "aendereco", "nnumero",
                          "aponto_referencia"})
        ds.FieldByName(std::string(c) + "2").SetValue(ds.FieldByName(c).Value());
    preenchendoCep_ = false;
}

// Adds a file to the customer's attachments: the subject is checked, then the file, a picture may
// be reduced, the size is measured, and the content goes into a new row. That row is written to
// the database with the customer's next save.
void TfrmCadClientes::InserirAnexo() {
    db::TClientDataSet& anexos = clientes_->cdsAnexos;
    const std::string assunto = edtDescricaoAnexo->text().toStdString();
    std::vector<std::string> existentes;
    if (anexos.Active()) {
        db::TField& f = anexos.FieldByName("descricao");
        for (int i = 0; i < gradeAnexos_->rowCount(); ++i) existentes.push_back(anexos.PeekValue(i, f).AsString());
    }
    // RecusaAssunto receives the subjects already in the list and answers with the text of the
    // refusal; an empty answer accepts the subject. A refusal leaves both boxes filled so that the
    // user can correct them.
    const std::string recusa = RecusaAssunto(assunto, existentes);
    if (!recusa.empty()) {
        ui::MostrarErro(recusa);
        return;
    }
    const std::string caminho = edtAnexo->text().toStdString();
    std::error_code ec;
    // The overload with an error code returns false for a path that can't be examined, instead of
    // throwing, so a wrong path and a folder get the same message.
    if (caminho.empty() || !std::filesystem::is_regular_file(caminho, ec)) {
        ui::MostrarErro("O arquivo a ser anexado não foi localizado");
        return;
    }
    auto limpar = [this] {
        edtAnexo->clear();
        edtDescricaoAnexo->clear();
    };
    std::string armazenar = caminho;
    // Deletes the reduced copy on each way out, be it success, an early return or an exception.
    // The path is empty unless a copy was made, so the user's own file is never the one removed.
    struct Temporario {
        std::string p;
        ~Temporario() {
            std::error_code e;
            if (!p.empty()) std::filesystem::remove(p, e);
        }
    } temporario;
    try {
        if (RecomprimirAnexo(caminho)) {
            // Starting values for the preview dialog, which receives both variables and may change
            // them. Leaving it without confirming ends the operation and clears the boxes.
            int tamanho = 100, compressao = 60;
            if (!TfrmDlgJpegPreview::Executar(caminho, tamanho, compressao)) {
                limpar();
                return;
            }
            std::string modelo = (std::filesystem::temp_directory_path() / "roderad_anexo_XXXXXX.jpg").string();
            // mkstemps replaces the six X in place, so `modelo` holds the real name afterwards;
            // the 4 is the length of the ending ".jpg", which must stay at the end. The file now
            // exists and its descriptor is closed, since the picture functions work by path.
            const int fd = ::mkstemps(modelo.data(), 4);
            if (fd < 0) throw rtl::Exception("Não foi possível criar o arquivo temporário do anexo");
            ::close(fd);
            // Noted before the picture is processed, so that a failure in either step still
            // removes the file.
            temporario.p = modelo;
            // The resized picture goes to the copy and the copy is then compressed onto itself;
            // the user's file is only read. The last argument falls as the chosen compression
            // rises: 60 passes 100 - 60 = 40.
            core::RedimensionarJpeg(caminho, modelo, tamanho);
            core::ComprimirJpeg(modelo, modelo, 100 - compressao);
            armazenar = modelo;
        }
        // The limit applies to what will be stored, so a large picture may pass once it has been
        // reduced. The 2 in the message is written by hand and has to be kept in step with
        // kTamanhoMaximoAnexo.
        if (std::filesystem::file_size(armazenar) > kTamanhoMaximoAnexo) {
            ui::ShowMessageBox(rtl::Format("O arquivo selecionado excede o limite de tamanho de %d MB", 2),
                               "Anexar arquivos", ui::MsgIcon::Error, ui::mbOk);
            limpar();
            return;
        }
        std::ifstream in(armazenar, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration. The content is held in memory whole, which the size check just
        // above keeps within bounds.
        const std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without this a browsed customer would stay out of edit, and GravarCliente would return
        // before saving the new attachment.
        Editar();
        anexos.Append();
        anexos.FieldByName("cliente_id").SetValue(clientes_->DataSet().FieldByName("acodcliente").Value());
        anexos.FieldByName("usuario_id").SetAsInteger(amb_.validacao.usuario ? amb_.validacao.usuario() : 0);
        anexos.FieldByName("data_hora").SetValue(rtl::Variant::FromDate(rtl::Now()));
        anexos.FieldByName("descricao").SetAsString(assunto);
        anexos.FieldByName("conteudo").SetAsString(conteudo);
        // The name comes from the file the user chose, not from the reduced copy, whose temporary
        // name would mean nothing in the list. When no user function is set, the user number above
        // is 0.
        anexos.FieldByName("nome_arquivo").SetAsString(std::filesystem::path(caminho).filename().string());
        anexos.Post();
    } catch (...) {
        limpar();
        throw;
    }
    limpar();
}

// The selected cell is made the current record before the question, so the subject quoted in it
// belongs to the row that will be deleted. With no cell selected the data set's own current row is
// taken.
void TfrmCadClientes::ExcluirAnexo() {
    db::TClientDataSet& anexos = clientes_->cdsAnexos;
    if (!anexos.Active() || anexos.IsEmpty()) return;
    if (const QModelIndex i = dbgAnexos->currentIndex(); i.isValid()) gradeAnexos_->SetCurrentRow(i.row());
    if (!ui::ConfirmarSimNao(rtl::Format("Excluir o anexo \"%s\"?", anexos.FieldByName("descricao").AsString()),
                             "Anexos"))
        return;
    // Goes with the customer's next save, like a new attachment.
    Editar();
    anexos.Delete();
}

// Works on the current record, so the caller has to select the row. The content is first written
// to a temporary file, because the opening function takes a path; by default that is the desktop's
// program for the file type.
void TfrmCadClientes::AbrirAnexo() {
    db::TClientDataSet& anexos = clientes_->cdsAnexos;
    if (!anexos.Active() || anexos.IsEmpty()) return;
    const std::string nome = anexos.FieldByName("nome_arquivo").AsString();
    const std::string caminho = GravarAnexoTemporario(nome, anexos.FieldByName("conteudo").AsString());
    if (amb_.abrirArquivo) amb_.abrirArquivo(caminho);
}

// Fills the customer from the company registry. It serves companies only: for "Física" it explains
// why there is no look-up, and with no type chosen it ends quietly.
void TfrmCadClientes::CarregarDadosReceita() {
    const int tipo = dvcbTipoPessoa->currentIndex();
    if (tipo == 0) {
        ui::ShowMessageBox(
            "Atenção! A Receita federal desativou este serviço. Consequentemente, não é possível realizar "
            "a consulta de CPF por este canal",
            ui::ApplicationTitle(), ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (tipo != 1) return;
    const std::string cnpj = Aparado(edtCNPJ->text());
    if (cnpj.empty()) {
        ui::ShowMessageBox("Informe um CNPJ válido e tente novamente", kCaption, ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // Checked here, before the request, so that a number with wrong check digits never reaches the
    // service.
    if (!core::TCNPJ::Valido(cnpj)) {
        ui::ShowMessageBox("O CNPJ informado é inválido", kCaption, ui::MsgIcon::Error, ui::mbOk);
        return;
    }
    const std::optional<TDadosCNPJ> d = amb_.consultarCNPJ(cnpj);
    // An empty result ends the operation without a message of its own. An inactive company is
    // reported and none of its data is taken.
    if (!d) return;
    if (!d->Ativa()) {
        ui::ShowMessageBox("Empresa inativa", ui::ApplicationTitle(), ui::MsgIcon::Warning, ui::mbOk);
        return;
    }
    Editar();
    brevanto::TCidades cidades(&amb_.Conexao().Database(), &amb_.Conexao().Transaction());
    // The city is located before the first field is written, so a name the table doesn't know
    // stops the operation with the customer's fields still unchanged. The name is compared in
    // upper case, together with the state's code.
    if (!cidades.AbrirPorNome(rtl::AnsiUpperCase(d->Municipio), core::TUFs::GetCodigoUF(d->UF))) {
        ui::ShowMessageBox(rtl::Format("Cidade não localizada: %s-%s", d->Municipio, d->UF), ui::ApplicationTitle(),
                           ui::MsgIcon::Warning, ui::mbOk);
        rtl::Abort();
    }
    const std::string municipio = cidades.DataSet().FieldByName("cidade_cod_ibge").AsString();
    db::TDataSet& ds = clientes_->DataSet();
    // A value the registry leaves empty clears the field, so that the result doesn't mix the new
    // company with data of an earlier one.
    auto poe = [&ds](const char* campo, const std::string& valor) {
        if (valor.empty())
            ds.FieldByName(campo).Clear();
        else
            ds.FieldByName(campo).SetAsString(valor);
    };
    poe("acgc", cnpj);
    poe("anome", d->Nome);
    poe("aapelido", d->Fantasia);
    // The order counts. Writing the CEP makes CampoAlterado fill the address from the CEP look-up
    // at once, and the registry's street, district, municipality and state then go over it.
    // Written last, the CEP would replace them. The city name isn't written here and stays as the
    // look-up left it.
    poe("acep", d->Cep);
    poe("aendereco", d->Logradouro);
    // The field is a number, so the leading digits are taken: "123A" gives 123, and a text such as
    // "S/N" gives 0.
    ds.FieldByName("nnumero").SetAsInteger(std::atoi(d->Numero.c_str()));
    poe("abairro", d->Bairro);
    poe("aponto_referencia", d->Complemento);
    poe("cod_municipio", municipio);
    poe("auf", d->UF);
}

// Opens the customer whose code was typed, when the code box is left. During an insertion nothing
// is opened and just the names and document boxes are refreshed, so leaving the box showing
// "(Auto)" doesn't disturb the new record.
void TfrmCadClientes::AbrirPorCodigo() {
    db::TDataSet& ds = clientes_->DataSet();
    if (ds.State() != db::dsInsert) {
        if (Editando(ds)) return;  // the code box is only read while browsing
        if (!amb_.podeConsultar("CLIENTES")) AcessoNegado();
        // A code the box refuses is refused in words, never read as another customer's.
        edtCodigo->Conferir();
        // The number alone can't tell an empty box from a text that fails to convert, so the
        // digits are examined too: "", "0" and "000" contain no digit other than zero and end the
        // method without a message.
        const int codigo = std::atoi(edtCodigo->Text().c_str());
        // An empty code box (after a delete, or before any code) opens nothing.
        if (codigo == 0 && rtl::OnlyDigits(edtCodigo->Text()).find_first_not_of('0') == std::string::npos) return;
        if (!clientes_->AbrirPorCodigo(codigo, "N,C,Q")) {
            ui::MostrarAviso("Registro não encontrado");
            edtCodigo->setFocus();
            // Ends the exit handling after the notice, so the names and document boxes aren't
            // refreshed for a customer that wasn't opened. The focus has already been sent back to
            // the code.
            rtl::Abort();
        }
    }
    AtualizarNomes();
    AplicarTipoPessoa();
}

// Searches a customer by dialog and opens the one chosen. Closing the dialog leaves the window as
// it was. The right to consult is not asked for during an insertion.
void TfrmCadClientes::PesquisarCliente() {
    db::TDataSet& ds = clientes_->DataSet();
    if (ds.State() != db::dsInsert && !amb_.podeConsultar("CLIENTES")) throw core::ESecurityError("Acesso negado");
    // Phones are searched only with the user's right to see them.
    const std::string fone = brevanto::OpcoesPesquisaClientes()->GetStringDef("ExibirFone", "False");
    std::shared_ptr<core::IBundle> r;
    if (!TfrmDlgPesquisaCliente::PesquisarComTexto(
            r,
            rtl::Format("%s=True;%s=True;%s=True;%s=True;%s=%s;", "ExibirClientes", "ExibirConvenios",
                        "ExibirClientesDeCheque", "ExibirClientesInativos", "ExibirFone", fone),
            false))
        return;
    const int codigo = r->GetInteger("codigo");
    clientes_->AbrirPorCodigo(codigo, "N,C,Q");
    // The code box isn't bound to the record, so it is set by hand, as are the names and the
    // document boxes that depend on the new customer.
    edtCodigo->SetText(std::to_string(codigo));
    AtualizarNomes();
    AplicarTipoPessoa();
    edtNome->setFocus();
}

// One search action serves several boxes and picks the search by the one that has the focus;
// elsewhere it does nothing. For the document boxes eventFilter already consumes the F3 key, so
// their branch here answers the action when it is triggered in another way.
void TfrmCadClientes::PesquisarPorF3() {
    QWidget* f = QApplication::focusWidget();
    if (f == edtCodigo)
        PesquisarCliente();
    else if (f == edtCPF || f == edtCNPJ)
        CarregarDadosReceita();
    else if (f == fmeEndereco1->edtCEP)
        fmeEndereco1->spdFindCEPClick();
    else if (f == fmeEndereco2->edtCEP)
        fmeEndereco2->spdFindCEPClick();
}

// The right to include is checked here and not again in GravarCliente, which tests only the right
// to alter. "(Auto)" stands in the code box until the save puts the real number there.
void TfrmCadClientes::IncluirCliente() {
    if (!amb_.podeIncluir("CLIENTES")) AcessoNegado();
    clientes_->DataSet().Insert();
    dvcbTipoPessoa->setFocus();
    edtCodigo->SetText("(Auto)");
    // The names shown follow the new, empty codes.
    AtualizarNomes();
    AplicarTipoPessoa();
    clientes_->CarregarFormasPgto();
    AtualizarAcoes();
}

// Gathers what the validation rules examine into a plain structure, so the rules need no widgets.
// Pending text is written to the fields first, because the result mixes both sources: most values
// come from the boxes, but the registration type's value and the further addresses come from the
// data sets.
TDadosValidacaoCliente TfrmCadClientes::DadosValidacao() {
    vinculo_->GravarPendentes();
    TDadosValidacaoCliente d;
    d.nome = edtNome->text().toStdString();
    d.tipoCadastro = dvcbTipoCadastro->currentIndex();
    d.tipoCadastroValor = TextoCampo("TIPO_CADASTRO");
    d.tipoPessoa = dvcbTipoPessoa->currentIndex();
    d.ie = edtCGF->text().toStdString();
    d.cpf = edtCPF->text().toStdString();
    d.cnpj = edtCNPJ->text().toStdString();
    d.email = edtEmail->text().toStdString();
    d.emailNfe = edtEmailNFe->text().toStdString();
    auto endereco = [](TfmeEndereco* f) {
        TEnderecoCliente e;
        e.cep = f->edtCEP->text().toStdString();
        e.uf = f->UF();
        e.logradouro = f->edtEndereco->text().toStdString();
        e.numero = f->edtNumero->text().toStdString();
        e.bairro = f->edtBairro->text().toStdString();
        e.pais = f->dlcbCodPais->currentData().toString().toStdString();
        e.cidade = f->dlcbCidade->currentData().toString().toStdString();
        e.municipio = f->edtCod_Municipio->text().toStdString();
        return e;
    };
    d.endereco1 = endereco(fmeEndereco1);
    d.endereco2 = endereco(fmeEndereco2);
    db::TDataSet& e = clientes_->cdsEnderecos;
    if (e.Active() && !e.IsEmpty()) {
        auto texto = [&e](const char* c) {
            db::TField* f = e.FindField(c);
            return f ? f->AsString() : std::string();
        };
        // The user's current row can be anywhere, so the walk starts at the first one. It leaves
        // the data set at its end; Focar sets the record again when a rule points to one of these
        // addresses.
        e.First();
        while (!e.Eof()) {
            // The values are matched to the structure by position, so a change in its order of
            // fields has to be made here too. The local reader gives empty text for a column that
            // is missing.
            d.outros.push_back({texto("descricao"), texto("principal"), texto("acep"), texto("auf"), texto("nnumero"),
                                texto("acidade"), texto("desc_tipo"), texto("cod_pais"), texto("cod_municipio")});
            e.Next();
        }
    }
    return d;
}

// Brings the control a validation rule complains about to the user. A name of the form
// "dbgEnderecos:2" means a row of the further addresses, counted from 0.
void TfrmCadClientes::Focar(const std::string& controle) {
    if (controle.rfind("dbgEnderecos:", 0) == 0) {
        PageControl1->setCurrentIndex(1);
        // The prefix "dbgEnderecos:" has 13 characters, so the number starts at position 13.
        // Records are counted from 1: "dbgEnderecos:2" becomes record 3.
        clientes_->cdsEnderecos.SetRecNo(std::atoi(controle.c_str() + 13) + 1);
        dbgEnderecos->setFocus();
        return;
    }
    auto it = controles_.find(controle);
    if (it == controles_.end()) return;
    QWidget* w = it->second;
    // The page comes first, since a control on a page in the background isn't visible and the test
    // below would refuse it the focus. Controls outside the tabs belong to no page and leave the
    // current one in front.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(w)) PageControl1->setCurrentIndex(i);
    if (w->isVisible() && w->isEnabled()) w->setFocus();
}

// The rules may rewrite the name in the structure they receive. That name is put in the box even
// when they refuse the data, so that the user corrects the text that was judged. The original
// exception then goes on.
void TfrmCadClientes::ValidarDados() {
    TDadosValidacaoCliente d = DadosValidacao();
    TValidacaoClientes v(amb_.validacao);
    try {
        v.ValidarDados(d);
    } catch (...) {
        edtNome->setText(QString::fromStdString(d.nome));
        throw;
    }
    // After a success a changed name must also go into the field, because setting the text of the
    // box doesn't count as typing and the save reads the field.
    if (edtNome->text().toStdString() != d.nome) {
        edtNome->setText(QString::fromStdString(d.nome));
        Editar();
        clientes_->DataSet().FieldByName("ANOME").SetAsString(d.nome);
    }
}

void TfrmCadClientes::ValidarEnderecos() {
    TValidacaoClientes v(amb_.validacao);
    // The data is gathered afresh, so changes made by an earlier check are included.
    v.ValidarEnderecos(DadosValidacao());
}

void TfrmCadClientes::GravarCliente() {
    db::TDataSet& ds = clientes_->DataSet();
    // The text of a box still being typed in reaches the record before its state is examined, as
    // that writing may be what puts the customer into edit. Tested first, the last change could be
    // taken for no change at all.
    vinculo_->GravarPendentes();
    vinculoEmpregador_->GravarPendentes();
    if (!Editando(ds)) return;
    // Altering needs its own right; for a new customer IncluirCliente has asked already.
    if (ds.State() == db::dsEdit && !amb_.podeAlterar("CLIENTES")) AcessoNegado();
    ValidarDados();
    clientes_->ValidarContaCredito(ds.FieldByName("conta_credito_id").Value());
    const std::string tipo = TextoCampo("TIPO_CADASTRO");
    // The CEP is required to pass its check for the types "N" and "Q"; the others, "C" and "A",
    // are saved without it.
    if (tipo == "N" || tipo == "Q") {
        TValidacaoClientes v(amb_.validacao);
        v.ValidarCEP(TextoCampo("ACEP"), TextoCampo("AENDERECO"), TextoCampo("AUF"));
    }
    db::Transaction& tx = amb_.Conexao().Transaction();
    try {
        // The record and whatever DepoisDeGravar adds share one transaction and are committed
        // together, so a failure in either undoes both. The retaining forms keep the transaction
        // open for the window's further reading.
        clientes_->Gravar();
        DepoisDeGravar();
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        // The customer stays in editing with what the user typed.
        if (!Editando(ds) && !ds.IsEmpty()) ds.Edit();
        throw;
    }
    // Shows the number the customer now has, which after an insertion takes the place of "(Auto)".
    edtCodigo->SetText(ds.FieldByName("ACODCLIENTE").AsString());
    edtCodigo->setFocus();
    // The boxes show what was saved from its start again, the one just typed in too.
    vinculo_->Atualizar();
    vinculoEmpregador_->Atualizar();
    AtualizarAcoes();
}

// Cancel ends the editing of the customer's row and CancelUpdates drops the changes still waiting
// to be sent. Both come before ReabrirGravado, which does nothing unless the customer is being
// browsed.
void TfrmCadClientes::CancelarCliente() {
    db::TDataSet& ds = clientes_->DataSet();
    ds.Cancel();
    clientes_->CancelUpdates();
    // The stored customer whole again, its lists included (an address added
    // to a list and not saved goes).
    ReabrirGravado();
    // A cancelled insertion may leave no customer at all, and then the code box goes back to "0".
    if (ds.IsEmpty())
        edtCodigo->SetText("0");
    else
        edtCodigo->SetText(ds.FieldByName("ACODCLIENTE").AsString());
    vinculo_->Atualizar();
    edtCodigo->setFocus();
    AtualizarAcoes();
}

// The base class sets the buttons from the state of the record, and the rights can only take away
// from that. In the reverse order the base would enable again what the rights had disabled. A
// missing permission function counts as no right.
void TfrmCadClientes::AtualizarAcoes() {
    TfrmCadDataSet::AtualizarAcoes();
    if (!amb_.podeIncluir || !amb_.podeIncluir("CLIENTES")) tbIncluir->setEnabled(false);
    if (!amb_.podeExcluir || !amb_.podeExcluir("CLIENTES")) tbExcluir->setEnabled(false);
}

// A pasted record can change the codes and the person type, so what is derived from them is
// refreshed after the base class has filled the fields.
void TfrmCadClientes::ColarRegistro() {
    TfrmCadDataSet::ColarRegistro();
    AtualizarNomes();
    AplicarTipoPessoa();
    AtualizarAcoes();
}

// Leaves a trace of the customer in the system log. It must run before the deletion, as it reads
// the record and the boxes that still show it, and it writes within the deletion's transaction, so
// a deletion that is undone leaves no entry.
void TfrmCadClientes::AntesDeExcluir() {
    TfrmCadDataSet::AntesDeExcluir();
    db::TDataSet& ds = clientes_->DataSet();
    const bool pessoa = dvcbTipoPessoa->currentIndex() == 0;
    const std::string documento = (pessoa ? edtCPF : edtCNPJ)->text().toStdString();
    const std::string identidade = (pessoa ? edtRG : edtCGF)->text().toStdString();
    const std::string fones = edtFone->text().toStdString() + " / " + edtCelular->text().toStdString();
    // The code is padded to five digits, so customer 42 appears as "00042". For a type other than
    // "Física" the places marked CPF and RG carry the CNPJ and the state registration.
    std::string texto =
        rtl::Format("Cliente Excluído: %.5d-%s CPF: %s RG: %s Fone: %s", ds.FieldByName("ACODCLIENTE").AsInteger(),
                    ds.FieldByName("ANOME").AsString(), documento, identidade, fones);
    // The first 200 characters.
    const QString q = QString::fromStdString(texto);
    // The cut is made on the QString and not on the UTF-8 bytes, where an accented letter takes
    // two and could be split in the middle.
    if (q.size() > 200) texto = q.left(200).toStdString();
    brevanto::GravarLogSistemaNaTransacao(texto, 3, amb_.Conexao().Transaction());
}

// Passes the right, the presence of a customer, the absence of orders and the user's confirmation
// before anything is changed. The orders are counted first, so nobody is asked to confirm a
// deletion that would then be refused.
void TfrmCadClientes::ExcluirCliente() {
    if (!amb_.podeExcluir("CLIENTES")) AcessoNegado();
    if (clientes_->Vazio()) return;
    // A store keeps its customers' history: a customer with orders stays.
    {
        db::Transaction& tx = amb_.Conexao().Transaction();
        // The count may be the first statement since the transaction last ended, so one is started
        // if none is running.
        if (!tx.InTransaction()) tx.Start();
        const rtl::Variant pedidos =
            db::ReadValue(amb_.Conexao().Database(), tx, "select count(*) from roderad where cliente_id = :cliente",
                          {{"cliente", clientes_->DataSet().FieldByName("ACODCLIENTE").AsInteger()}});
        if (!pedidos.IsNull() && pedidos.AsInteger() > 0)
            throw core::EValidationError(
                rtl::Format("Este cliente não pode ser excluído: há %d pedido(s) lançado(s) para ele. O cadastro "
                            "mantém o histórico dos clientes; para deixar de vendê-lo, bloqueie ou inative o cliente.",
                            pedidos.AsInteger()));
    }
    if (!ui::ConfirmarSimNao("Quer realmente excluir este registro?", "Exclusão")) return;
    db::Transaction& tx = amb_.Conexao().Transaction();
    try {
        // Log entry, deletion and commit form one unit: ApplyUpdates sends the deletion that
        // Delete made in the data set, and an exception at any point rolls back the log entry with
        // it.
        AntesDeExcluir();
        clientes_->Delete();
        clientes_->ApplyUpdates();
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
    // Emptied because that customer no longer exists; AbrirPorCodigo treats an empty box as no
    // request, so leaving it brings no message.
    edtCodigo->SetText("");
    edtCodigo->setFocus();
    AtualizarAcoes();
}

// Registers the open customer as a supplier too. The data and the addresses are validated before
// the question, so the user confirms only what can be carried out; a refusal throws and ends the
// operation there.
void TfrmCadClientes::CriarFornecedor() {
    if (clientes_->Vazio()) {
        ui::ShowMessageBox("Abra o cadastro de algum cliente para poder efetuar esta operação", "Operação inválida",
                           ui::MsgIcon::Error, ui::mbOk);
        rtl::Abort();
    }
    ValidarDados();
    ValidarEnderecos();
    if (ui::ShowMessageBox("Você está prestes a cadastrar esse cliente como Fornecedor. Confima?", "Confirmação",
                           ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes)
        return;
    clientes_->CriarFornecedor();
    ui::ShowMessageBox("Operação realizada com sucesso", ui::ApplicationTitle(), ui::MsgIcon::Information, ui::mbOk);
}

}  // namespace forms
