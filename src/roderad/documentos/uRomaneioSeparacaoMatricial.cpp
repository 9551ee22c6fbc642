/*
 * Builds the picking list of one order as dot-matrix text 133 columns wide and either sends it to
 * the printer as raw bytes or shows it in a viewer. MontarTexto does its own paging by counting
 * lines, and ImprimirDocumento passes the result through a temporary file in both cases. The hooks
 * that open, set up, restore and close the raw job do nothing in a preview. When printing, the job
 * must be open before the setup bytes or the text are sent.
 */
#include "uRomaneioSeparacaoMatricial.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLogSistema.h"
#include "db/Field.h"
#include "devices/Passthru.h"
#include "devices/Printers.h"
#include "roderad/relatorios/fmDlgVisualizaRelatorio.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {

// The borders, the heading and the formats further down each add up to 133 characters; a column
// that changes width has to change in the table border, the column titles and the item format
// together.
const std::string kBorda =
    "+-----------------------------------------------------------------------------------------------------------------"
    "------------------+";
const std::string kBordaTabela =
    "+---------------+------------------+----------------------------------------+----------------------+-------------"
    "----+---------+----+";
const std::string kCabecalhoTabela =
    "| CODIGO        | REFERENCIA       | DESCRICAO                              | LOCALIZACAO          | MARCA        "
    "   | QTDE    | UN |";

// Sends bytes into the raw job in pieces the pass-through takes.
void EnviarEmPedacos(std::string_view bytes) {
    // Bytes go out in order and a short last piece is allowed: with a limit of 1000, 2500 bytes
    // leave as 1000, 1000 and 500. Empty input sends nothing.
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t n = std::min(devices::TamanhoMaximoPassthru, bytes.size() - pos);
        devices::EnviarPassthru(bytes.substr(pos, n));
        pos += n;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

TArquivoTemporario::TArquivoTemporario(const std::string& prefixo) {
    std::string modelo = rtl::GetTempDirectory() + prefixo + "XXXXXX";
    // mkstemp writes the chosen name over the six X characters, so it needs a writable buffer
    // ending in a zero byte.
    std::vector<char> nome(modelo.begin(), modelo.end());
    nome.push_back('\0');
    // mkstemp creates the file exclusively, readable and writable by its owner only.
    fd_ = ::mkstemp(nome.data());
    if (fd_ < 0)
        throw rtl::EInOutError("Não foi possível criar o arquivo temporário em " + rtl::GetTempDirectory() + ": " +
                               std::strerror(errno));
    // Set only after the file exists, since the destructor deletes whatever is named here.
    nome_ = nome.data();
}

// The file disappears with the object, so its path is good only while the object is alive.
TArquivoTemporario::~TArquivoTemporario() {
    if (fd_ >= 0) ::close(fd_);
    if (!nome_.empty()) ::unlink(nome_.c_str());
}

void TArquivoTemporario::Escrever(const std::string& bytes) {
    // Replaces the earlier content. Truncating does not move the file position, so without the
    // seek a second, shorter text would start after a gap of zero bytes.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        throw rtl::EInOutError("Erro ao gravar o arquivo " + nome_ + ": " + std::strerror(errno));
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // One write may take only part of the data: if 4096 of 5000 bytes are taken, the next turn
        // sends the other 904. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd_, bytes.data() + pos, bytes.size() - pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw rtl::EInOutError("Erro ao gravar o arquivo " + nome_ + ": " + std::strerror(errno));
        }
        pos += static_cast<std::size_t>(n);
    }
    // EINVAL is what a file that cannot be synchronised answers, so it does not count as a failed
    // write.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        throw rtl::EInOutError("Erro ao gravar o arquivo " + nome_ + ": " + std::strerror(errno));
}

// ---------------------------------------------------------------------------

TRomaneioSeparacaoMatricial::~TRomaneioSeparacaoMatricial() = default;

std::string TRomaneioSeparacaoMatricial::SequenciaInicializacao(bool oitavoPolegada, bool condensado, int linhasPagina,
                                                                bool rascunho) {
    // ESC/P commands. The reset comes first because it would undo the settings that follow. The
    // explicit lengths matter: the draft command ends in a zero byte, which would otherwise be
    // lost as the end of the string.
    std::string s("\x1B\x40", 2);
    if (rascunho) s += std::string("\x1B\x78\x00", 3);
    s += oitavoPolegada ? "\x1B\x30" : "\x1B\x32";
    s += "\x1B\x4F";
    s += condensado ? "\x1B\x50\x0F" : "\x1B\x50\x12";
    // The page length is counted in lines of the spacing in force, so it has to follow the spacing
    // command: 66 lines at six per inch make 11 inches. Zero or less leaves the printer's own
    // length.
    if (linhasPagina > 0) {
        s += "\x1B\x43";
        s += static_cast<char>(linhasPagina & 0xFF);
    }
    return s;
}

void TRomaneioSeparacaoMatricial::InicializarMatricial(bool oitavoPolegada, bool condensado, int linhasPagina,
                                                       bool rascunho) {
    EnviarEmPedacos(SequenciaInicializacao(oitavoPolegada, condensado, linhasPagina, rascunho));
}

// The raw job exists only when printing; the preview sends nothing.
void TRomaneioSeparacaoMatricial::IniciarImpressao() {
    if (Visualizar()) return;
    devices::TPrinter& p = devices::Printer();
    p.Title = "Romaneio de separacao";
    devices::ReiniciarPassthru(0);
    p.BeginDoc();
}

void TRomaneioSeparacaoMatricial::PrepararImpressao() {
    // Six lines per inch, condensed, 66 lines, draft. Condensed type puts about 17 characters on
    // an inch, so the 133 columns take a little under 8 inches.
    if (!Visualizar()) InicializarMatricial(false, true, 66, true);
}

void TRomaneioSeparacaoMatricial::RestaurarImpressora() {
    // Takes back the condensed type only; draft, line spacing and page length stay as
    // InicializarMatricial set them.
    if (!Visualizar()) devices::EnviarPassthru(std::string_view("\x1B\x50\x12", 3));
}

void TRomaneioSeparacaoMatricial::FinalizarImpressao() {
    if (!Visualizar()) devices::Printer().EndDoc();
}

void TRomaneioSeparacaoMatricial::CancelarImpressao() noexcept { devices::Printer().Abort(); }

// Fills the lines that name the customer and the order. contadas counts the customer line but not
// the order line, and the page limit in MontarTexto is worked out with that count.
void TRomaneioSeparacaoMatricial::LinhasCliente(std::vector<std::string>& linhas, int& contadas) {
    linhas.clear();
    contadas = 0;
    auto linha = [&linhas](const std::string& texto) { linhas.push_back(texto); };
    auto clientes = std::make_shared<brevanto::TConsulta>(&Banco(), &Transacao());
    clientes->SQL().SetText(
        "select pd.numero, pd.cliente_id, pd.nomecliente, pd.dataemissao, c.afone\r\nfrom pedidos pd\r\n left "
        "join cliente c on (pd.cliente_id = c.acodcliente)\r\nwhere pd.id = :pedido_id\r\norder by pd.numero");
    clientes->ParamByName("pedido_id").SetAsInteger(PedidoId());
    clientes->Open();
    int anterior = 0;
    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const db::TField& campo = clientes->FieldByName("cliente_id");
        const int id = campo.IsNull() ? 0 : campo.AsInteger();
        // A null customer reads as 0, equal to the starting value, so such an order gets neither
        // the customer line nor the order line.
        if (id != anterior) {
            linha(rtl::Format("| CLIENTE: %5.5d-%-57.57s FONE: %-50.50s |", id,
                              clientes->FieldByName("nomecliente").AsString(),
                              clientes->FieldByName("afone").AsString()));
            ++contadas;
            auto pedido = std::make_shared<brevanto::TConsulta>(&Banco(), &Transacao());
            pedido->SQL().SetText(
                "select distinct pd.numero, pd.dataemissao, pd.vendedor_id, v.anome from pedidos pd left join "
                "cliente c on (pd.cliente_id = c.acodcliente) left join vendedores v on (pd.vendedor_id = "
                "v.acodvendedor) where pd.id = :pedido_id and pd.cliente_id = :cliente_id order by pd.numero");
            pedido->ParamByName("pedido_id").SetAsInteger(PedidoId());
            pedido->ParamByName("cliente_id").SetAsInteger(id);
            pedido->Open();
            for (pedido->First(); !pedido->Eof(); pedido->Next()) {
                const db::TField& data = pedido->FieldByName("dataemissao");
                linha(rtl::Format(
                    "| DAV: %.10d Data: %s Vendedor: %.3d-%-76.76s |", pedido->FieldByName("numero").AsInteger(),
                    data.IsNull() ? std::string(16, ' ') : rtl::FormatDateTime("dd/mm/yyyy hh:nn", data.AsDateTime()),
                    pedido->FieldByName("vendedor_id").AsInteger(), pedido->FieldByName("anome").AsString()));
            }
        }
        anterior = id;
    }
}

// Composes every page in one string. An empty query does not raise here: with no row there is no
// heading, and the text is just the closing border, a count of 0 and the form feed.
std::string TRomaneioSeparacaoMatricial::MontarTexto() {
    std::string saida;
    auto linha = [&saida](const std::string& texto) {
        // One byte per character keeps the columns in line on the printer; the control bytes are
        // added to saida directly and skip this conversion.
        saida += rtl::Utf8ToCp1252(texto);
        saida += "\r\n";
    };

    auto itens = std::make_shared<brevanto::TConsulta>(&Banco(), &Transacao());
    const std::string sql = SqlItensRomaneio(TConsultaRomaneio::Matricial, Agrupado(), !TodosItens(), OrdemItens());
    itens->SQL().SetText(sql);
    for (const auto& [nome, valor] : Parametros()) itens->ParamByName(nome).SetValue(valor);
    MarcarMomentoConsulta();
    itens->Open();

    std::string razao, endereco;
    if (brevanto::TEmpresas* empresas = Cabecalho().empresas) {
        razao = empresas->GetRazaoSocial();
        endereco = empresas->GetEndereco();
    }
    // Read once, so each page shows the same time even if the clock moves on while the text is
    // composed.
    const std::string agora = rtl::FormatDateTime("dd/mm/yy hh:nn", rtl::Now());

    int linhas = 0;
    int pagina = 1;
    int quantidade = 0;
    int linhasCliente = 0;
    std::vector<std::string> linhasDoCliente;
    int linhasContadas = 0;
    bool clienteLido = false;
    auto cabecalho = [&]() {
        linha(kBorda);
        linha(rtl::Format("| %-106.106s DATA  : %s |", razao, agora));
        linha(rtl::Format("| %-106.106s PAGINA:          %5.5d |", endereco, pagina));
        linha(rtl::Format("| %-79.79s %49.49s |", "RELACAO DE MERCADORIAS PARA SEPARACAO",
                          brevanto::DescricaoTipoEntrega(TipoEntrega())));
        linha(kBorda);
        // The customer and order lines are the same on every page: read once.
        if (!clienteLido) {
            LinhasCliente(linhasDoCliente, linhasContadas);
            if (const std::string entrega = EnderecoEntregaPedido(Banco(), Transacao(), PedidoId()); !entrega.empty()) {
                linhasDoCliente.push_back(rtl::Format("| %-129.129s |", entrega));
                ++linhasContadas;
            }
            clienteLido = true;
        }
        for (const std::string& s : linhasDoCliente) linha(s);
        linhasCliente = linhasContadas;
        linha(kBordaTabela);
        linha(kCabecalhoTabela);
        linha(kBordaTabela);
        // Counts the five lines of the title box and the three of the table heading. The customer
        // lines are left out here because the page limit below subtracts them.
        linhas = 8;
        ++pagina;
    };

    // The line's columns, looked up on the first row and kept for the others.
    static constexpr const char* kColunas[7] = {"produto_id", "areferencia", "adescricao", "alocalizacao",
                                                "marca",      "sum_qtde",    "aunidade"};
    db::TField* colunas[7] = {};
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Zero means that no page is open, so a heading is written only when there is a row to go
        // under it.
        if (linhas == 0) cabecalho();
        if (!colunas[0])
            for (int i = 0; i < 7; ++i) colunas[i] = &itens->FieldByName(kColunas[i]);
        auto texto = [&](int i) { return colunas[i]->AsString(); };
        linha(rtl::Format("| %-13.13s | %-16.16s | %-38.38s | %-20.20s | %-15.15s | %7.7s | %2.2s |", texto(0),
                          texto(1), texto(2), texto(3), texto(4), texto(5), texto(6)));
        ++linhas;
        ++quantidade;
        // With a customer and no delivery address linhasCliente is 1 and the limit 55: from 8, the
        // page takes 47 items. On paper that is 8 + 2 + 47 and the border, 58 lines, within the 66
        // set for the page. A delivery address lowers the limit to 54, or 46 items.
        if (linhas >= 56 - linhasCliente) {
            linha(kBordaTabela);
            saida += "\x0C\r\n";
            linhas = 0;
        }
    }
    // When the last item has just filled a page, this border and the count land on the next one,
    // without a heading.
    linha(kBordaTabela);
    linha("QTDE ITEMS:  " + std::to_string(quantidade));
    saida += "\x0C\x1B\x12";

    return saida;
}

void TRomaneioSeparacaoMatricial::ImprimirDocumento() {
    // A local object, so the file is removed when this method ends, by an error too; the viewer
    // has to be done with it by then.
    TArquivoTemporario arquivo("romaneio_");
    arquivo.Escrever(MontarTexto());
    if (Visualizar()) {
        // A viewer set by the caller takes the place of the dialog.
        if (Visualizador)
            Visualizador(arquivo.Nome());
        else
            TfrmDlgVisualizaRelatorio::Executar(arquivo.Nome(), 137, 2, ContaEmail());
        return;
    }
    // Goes into the raw job that IniciarImpressao opened, after the setup bytes of
    // PrepararImpressao.
    EnviarEmPedacos(rtl::ReadFileBytes(arquivo.Nome()));
}

}  // namespace roderad
