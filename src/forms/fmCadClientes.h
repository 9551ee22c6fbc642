#pragma once
// TfrmCadClientes: the full customer registration ("Cadastro de Clientes"), a
// record-editing window over the customer master-detail object
// (brevanto::TClientesMD): the user opens a customer by its code or through
// the customer search, creates one, saves it after the customer checks
// (uValidacaoClientes.h) and deletes it with an audit line. Nine pages hold
// the customer's data, addresses, contacts, attachments, commercial
// references, notes and employer.
//
// Transaction: the default one of the surroundings' connection. A save writes the customer with
// its details and commits keeping the transaction's context; a failure rolls
// back the same way and leaves the customer in editing with the user's values.
// Rights are asked of TAmbienteCadClientes (the logged user's by default).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "brevanto/dmCEPS.h"
#include "fmToolBarForm.h"
#include "uConsultaCNPJ.h"
#include "uValidacaoClientes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolButton;

namespace brevanto {
class TClientesMD;
class TConnection;
}  // namespace brevanto

namespace ui {
class TDBGridModel;
}

namespace forms {

class TfmeEndereco;
class TqvDbValueCombobox;
class TqvEdit;
class TVinculoDados;

// What the window needs of the program.
struct TAmbienteCadClientes {
    std::function<bool(const std::string& chave)> temPermissao;
    // The rights of the logged user on a registration ("CLIENTES").
    std::function<bool(const std::string&chave)> podeConsultar, podeIncluir, podeAlterar, podeExcluir;
    std::function<bool()> emiteNFe;
    // The company-registry lookup (nothing: the registry does not know the number).
    std::function<std::optional<TDadosCNPJ>(const std::string& cnpj)> consultarCNPJ;
    // Opens a file written for the user with the desktop's program for its type (no shell).
    std::function<void(const std::string& caminho)> abrirArquivo;
    // The web lookup of a postal code the table lacks (empty: the postal-code
    // web service).
    brevanto::TCEPS::TConsultaCep consultaCep;
    TAmbienteValidacaoClientes validacao;
    // The connection holding the customers: its database and default
    // transaction carry the window's reads and saves.
    brevanto::TConnection* conexao = nullptr;
    // The situation window of a customer (nothing: the action does nothing).
    std::function<void(int codigo)> consultarSituacao;
    // The current company's state, city and municipality code, which the quick
    // registration proposes for a new customer (nothing: none).
    struct TLocalEmpresa {
        std::string uf, cidade;
        std::optional<std::string> codMunicipio;
    };
    std::function<std::optional<TLocalEmpresa>()> localEmpresa;

    // The program's surroundings: the logged user's rights, the process-wide
    // configuration, company and connection.
    static TAmbienteCadClientes Padrao();
    // The connection, or "A conexão com o banco de dados foi encerrada".
    brevanto::TConnection& Conexao() const;
};

class TfrmCadClientes : public TfrmCadDataSet {
    Q_OBJECT
public:
    explicit TfrmCadClientes(TAmbienteCadClientes ambiente = TAmbienteCadClientes::Padrao(), QWidget* parent = nullptr);
    ~TfrmCadClientes() override;

    // Opens the window (the view right on "CLIENTES" is checked first:
    // "Acesso negado" and the silent abort without it). The window belongs to
    // `pai` (the main window's document area) and frees itself when closed.
    static TfrmCadClientes* Abrir(QWidget* pai = nullptr);

    brevanto::TClientesMD& Clientes() { return *clientes_; }

    // ---- header
    TqvEdit* edtCodigo = nullptr;
    TqvDbValueCombobox* dvcbTipoPessoa = nullptr;
    QLineEdit* edtNome = nullptr;
    QLineEdit* edtFantasia = nullptr;
    QLineEdit* edtCPF = nullptr;
    QLineEdit* edtCNPJ = nullptr;
    TqvDbValueCombobox* cbbIndicadorIE = nullptr;
    QLineEdit* edtCGF = nullptr;
    QLineEdit* edtRG = nullptr;
    QToolButton* spdFindCliente = nullptr;
    QToolButton* spdCarregarDadosSefaz = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // ---- "Geral"
    QLineEdit* edtVendedor = nullptr;
    QLineEdit* edtNomeVendedor = nullptr;
    QLineEdit* edtCorretor = nullptr;
    QLineEdit* edtNomeCorretor = nullptr;
    QLineEdit* edtDataNascimento = nullptr;
    TqvDbValueCombobox* dvcbTipoCadastro = nullptr;
    // ---- addresses
    TfmeEndereco* fmeEndereco1 = nullptr;
    TfmeEndereco* fmeEndereco2 = nullptr;
    QTableView* dbgEnderecos = nullptr;
    // ---- contact
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtCelular = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtEmailNFe = nullptr;
    QLabel* lblEmailNFe = nullptr;
    // ---- notes and others
    QPlainTextEdit* memObservacoes = nullptr;
    QLineEdit* edtConvenio = nullptr;
    QLineEdit* edtNomeConvenio = nullptr;
    QLineEdit* edtTransportadora = nullptr;
    QLineEdit* edtNomeTransportadora = nullptr;
    // ---- details
    QTableView* dbgAnexos = nullptr;
    QLineEdit* edtAnexo = nullptr;
    QLineEdit* edtDescricaoAnexo = nullptr;
    QToolButton* btnSelecionarAnexo = nullptr;
    QToolButton* btnInserirAnexo = nullptr;
    QToolButton* btnExcluirAnexo = nullptr;
    QTableView* dbgRefComerciais = nullptr;
    QLineEdit* edtEmpregadorCNPJ = nullptr;
    QComboBox* dlcbEmpUF = nullptr;
    QComboBox* dlcbEmpCidade = nullptr;
    QAction* actConsultarSituacao = nullptr;
    QAction* actCriarForn = nullptr;

    // ---- operations
    void IncluirCliente();
    void GravarCliente();
    // The close question's "Sim" saves as "Gravar" does.
    void Gravar() override { GravarCliente(); }
    void CancelarCliente();
    void ExcluirCliente();
    void AbrirPorCodigo();
    void PesquisarCliente();
    void ValidarDados();
    void ValidarEnderecos();
    // Copies the first address into the second.
    void CopiarEndereco();
    // Attaches the chosen file under the typed subject; opens the current attachment.
    void InserirAnexo();
    void AbrirAnexo();
    // Removes the attachment chosen in the grid, after a question; it goes with the next save.
    void ExcluirAnexo();
    // Fills a company's name and address from the company registry.
    void CarregarDadosReceita();
    void AtualizarNomes();
    void AplicarTipoPessoa();
    void AntesDeExcluir() override;
    // The base's paste (the customer's code left out, so the copy gets its
    // own), then the names and boxes that follow the pasted codes.
    void ColarRegistro() override;
    // The base's states, held to the user's rights to include and delete customers.
    void AtualizarAcoes() override;

    // The checks' data read from the boxes and the further addresses.
    TDadosValidacaoCliente DadosValidacao();
    // Shows the page of a named control and focuses it (see uValidacaoClientes.h).
    void Focar(const std::string& controle);

protected:
    virtual brevanto::TClientesMD& CriarClientes();
    // Run after a save was written and before it is committed.
    virtual void DepoisDeGravar() {}
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CampoAlterado(const std::string& campo);
    void PesquisarPorF3();
    void PesquisarCepEndereco();
    void CEPSelecionado(TfmeEndereco& frame, const std::string& cep);
    void CriarFornecedor();
    void Editar();
    // The customer shown, read again as it is stored (another window may have
    // saved it meanwhile); only while it is browsed, never over typing.
    void ReabrirGravado();
    void CarregarCidadesEmpregador();
    void SairCidadeEmpregador();
    std::string TextoCampo(const char* campo);
    TAmbienteCadClientes amb_;
    std::unique_ptr<brevanto::TClientesMD> clientes_;
    TVinculoDados* vinculo_ = nullptr;
    TVinculoDados* vinculoEmpregador_ = nullptr;
    std::unique_ptr<ui::TDBGridModel> gradeEnderecos_, gradeAnexos_, gradeRefComerciais_;
    std::map<std::string, QWidget*> controles_;
    bool ligadoAoQuadro_ = false;  // follows its document frame's activation
    bool preenchendoCep_ = false;
};

}  // namespace forms
