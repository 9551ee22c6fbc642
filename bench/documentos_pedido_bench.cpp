// Order documents of a 50-item order held in memory:
//   DAV to PDF    TModeloImpressaoPedidoPadrao writing its PDF (filling, layout
//                 and PDF), beside the floor: the same page items drawn with
//                 direct QPainter calls on a QPdfWriter, the file saved as the
//                 program saves it (QSaveFile: a new file flushed to disk, then
//                 put in place); target median under 300 ms and at most 1.5 x
//                 the floor. The program reads the company's footer picture
//                 for the document on every print (a statement on the
//                 server); the floor runs that same query through the bare
//                 client API before drawing.
//   Thermal DAV   composing the tagged text of TModeloDAVBobinaTermica, beside
//                 the floor: the same lines formatted with rtl::Format into
//                 one string; target at most 2 x the floor. As the program
//                 must, the floor trims the item's description and unit and
//                 writes each data field as literal text of the markup ("<" as
//                 the printer's literal sign, control characters as "?"), in
//                 plain code.
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "db/Firebird.h"
#include "ov_api/uBundle.h"
#include "report/Fonts.h"
#include "roderad/ContextoTeste.h"
#include "roderad/documentos/qrDAVBase.h"
#include "roderad/documentos/uModelosBobinaTermica.h"
#include "roderad/documentos/uModelosImpressaoPedido.h"
#include "roderad/pedido/uPedidoIntf.h"
#include "rtl/Format.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>

using namespace benchsupport;
using namespace roderad;

namespace {

constexpr int kItens = 50;

class Pedido : public IPedido {
public:
    std::vector<TLinha<TItemPedidoLinha>> itens;
    std::vector<TLinha<TParcelaPedido>> cheques;
    Pedido() {
        for (int i = 1; i <= kItens; ++i) {
            TLinha<TItemPedidoLinha> l;
            l.atual.ITEM_ID = i;
            l.atual.PRODUTO_ID = rtl::Format("%.6d", i);
            l.atual.AREFERENCIA = rtl::Format("REF-%d", i);
            l.atual.DESCR_SERVICO = "PASTILHA DE FREIO DIANTEIRA CERAMICA";
            l.atual.MARCA = "FRASLE";
            l.atual.AUNIDADE = "UN";
            l.atual.QTDE = 2;
            l.atual.VALORUNIT = 189.9;
            l.estado = TEstadoLinha::Inalterada;
            itens.push_back(l);
        }
    }
    const TClientePedido* GetClientes() override { return nullptr; }
    bool GetImprimindo() override { return true; }
    const TFormaPgtoPedido* GetFormasPgto() override { return nullptr; }
    const std::vector<TLinha<TItemPedidoLinha>>& GetItems() override { return itens; }
    const std::vector<TLinha<TParcelaPedido>>& GetCheques() override { return cheques; }
    std::int32_t GetId() override { return 0; }
    std::int32_t GetNumero() override { return 1234; }
    std::optional<rtl::TDateTime> GetDataEmissao() override { return rtl::EncodeDate(2026, 12, 14); }
    std::string GetNomeCliente() override { return "JOSE DA CONCEICAO ARAUJO"; }
    std::string GetNomeVendedor() override { return "MARIA"; }
    std::string GetObservacao() override { return "ENTREGAR PELA MANHA"; }
    double GetValorBruto() override { return 18990; }
    double GetValorLiquido() override { return 18990; }
    double GetValorEntrada() override { return 0; }
    std::string GetStatus() override { return "A"; }
    std::optional<std::int32_t> GetTransportadorId() override { return std::nullopt; }
    std::string GetNomeTransportador() override { return {}; }
    std::string GetDescricaoFormaPgto() override { return "A VISTA"; }
    std::vector<std::string> GetResumoCheques(int) override { return {}; }
    int GetQtdeItens() override { return kItens; }
    int GetQtdeItensEmitidos() override { return kItens; }
    int GetQtdeItensCancelados() override { return 0; }
    double GetValorDesconto() override { return 0; }
    double GetTotalDescontoItens() override { return 0; }
    double GetTotalAcrescimoItens() override { return 0; }
    double GetValorPedido() override { return 18990; }
    double GetAcrescimo() override { return 0; }
    double GetCreditoDisponivel() override { return 0; }
    double GetValorFrete() override { return 0; }
    double GetValorIPI() override { return 0; }
    double GetSubtotal() override { return 18990; }
    double GetPesoBruto() override { return 10; }
    double GetPesoLiquido() override { return 9; }
    std::int32_t GetVolume() override { return 1; }
    std::optional<std::int32_t> GetClienteId() override { return std::nullopt; }
    std::string GetCodigoFormaPgto() override { return "00"; }
    std::optional<std::int32_t> GetVendedorId() override { return std::nullopt; }
    std::int32_t GetValidade() override { return 0; }
    std::string GetCondicoesComercializacao() override { return {}; }
    std::string GetFlagImpressao() override { return {}; }
    std::string GetTipo() override { return "V"; }
    std::optional<std::int32_t> GetEnderecoEntregaId() override { return std::nullopt; }
    double GetValorLiquidoItem(const TItemPedidoLinha& i) override { return i.QTDE * i.VALORUNIT; }
    void SetFormaPgto(const std::string&) override {}
};

class Modelo : public TModeloImpressaoPedidoPadrao {
public:
    using TModeloImpressaoPedidoPadrao::ImprimirDocumento;
    using TModeloImpressaoPedidoPadrao::TModeloImpressaoPedidoPadrao;
};

[[gnu::noinline]] void PdfFloor(benchsupport::BareConnection& bare, const report::TPageModel& m,
                                const std::string& file) {
    // The company's footer picture of the document, as the program reads it.
    {
        benchsupport::BareStmt rodape(bare, "select imagem_rodape_dav from roderad_config where acodemp = ?");
        rodape.Texto(0, "01");
        rodape.Consultar();
    }
    // Saved as the program saves a PDF: a new file flushed to disk, then put in place.
    QSaveFile arquivo(QString::fromStdString(file));
    if (!arquivo.open(QIODevice::WriteOnly)) throw std::runtime_error("floor: cannot write " + file);
    struct Gravar {
        QSaveFile& f;
        ~Gravar() { f.commit(); }
    } gravar{arquivo};
    QPdfWriter w(&arquivo);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(QPageLayout::Landscape);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    const double k = 1200.0 / 96.0;
    p.scale(k, k);
    std::map<std::tuple<std::string, double, bool>, QFont> fonts;
    for (std::size_t i = 0; i < m.Pages.size(); ++i) {
        if (i) w.newPage();
        for (const auto& it : m.Pages[i].Items) {
            switch (it.Kind) {
                case report::TDrawKind::Text: {
                    auto key = std::make_tuple(it.Font.Name, it.Font.Size, it.Font.Bold);
                    auto f = fonts.find(key);
                    if (f == fonts.end()) f = fonts.emplace(key, report::fonts::QtFont(it.Font, 1200)).first;
                    p.setFont(f->second);
                    p.drawText(QRectF(it.X, it.Y, it.W, it.H), Qt::AlignLeft | Qt::TextDontClip,
                               QString::fromStdString(it.Text));
                    break;
                }
                case report::TDrawKind::Line:
                    p.drawLine(QPointF(it.X, it.Y), QPointF(it.X + it.W, it.Y + it.H));
                    break;
                default:
                    p.fillRect(QRectF(it.X, it.Y, it.W, it.H), QColor::fromRgba(it.BrushColor));
                    break;
            }
        }
    }
}

// Blanks and control characters off both ends, in plain code.
std::string_view Aparado(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// A data field as literal text of the printer markup, in plain code: "<" as
// the literal sign (U+E03C), control characters but tab and line ends as "?".
std::string Literal(std::string_view s) {
    std::string r;
    std::size_t de = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c != '<' && (c >= 0x20 || c == '\t' || c == '\r' || c == '\n')) continue;
        r.append(s.substr(de, i - de));
        r += c == '<' ? "\xEE\x80\xBC" : "?";
        de = i + 1;
    }
    if (de == 0) return std::string(s);
    r.append(s.substr(de));
    return r;
}

// The thermal floor: the same item and total lines through rtl::Format into one string.
[[gnu::noinline]] std::string TextoFloor(Pedido& p) {
    std::string t;
    t.reserve(16384);
    for (int i = 0; i < 12; ++i) t += rtl::Format("<ac>%s", "LINHA DE CABECALHO") + "\r\n";
    for (const auto& l : p.itens) {
        const auto& i = l.atual;
        t += rtl::Format("%-3s %-52.52s", rtl::Format("%.3d", i.ITEM_ID),
                         rtl::Format("%s %s %s", Literal(i.PRODUTO_ID), Literal(i.AREFERENCIA),
                                     Literal(Aparado(i.DESCR_SERVICO)))) +
             "\r\n";
        t += rtl::Format("%-14.14s <n>%8.3f %2.2s %9.2n %8.2n %10.2n</n>", "", i.QTDE, Literal(Aparado(i.AUNIDADE)),
                         i.VALORUNIT, i.VR_DESCONTO, i.QTDE * i.VALORUNIT) +
             "\r\n";
    }
    for (int i = 0; i < 9; ++i) t += rtl::Format("<ae>%-22.22s %22.22s %10.2n", "", "Valor :", 1.0) + "\r\n";
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::TestDatabase arquivo("bench_documentos_pedido");
    {
        auto d = arquivo.Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx, "insert into cademp (acodemp, arazaosocial, auf) values ('01', 'LOJA', 'CE')");
        tx.Commit();
    }
    brevanto::Connection =
        std::make_unique<brevanto::TConnection>(ConnectionParam("user_name"), ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(arquivo.Name());
    brevanto::Connection->Conectar();
    brevanto::Empresas =
        std::make_unique<brevanto::TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    brevanto::Empresas->AbrirLista("", -1);
    brevanto::InstalarProvedorEmpresaAtual();

    benchsupport::BareConnection bare(arquivo.Name());
    bare.Begin();

    int resultado = 0;
    {
        Pedido pedido;
        const auto dir = std::filesystem::temp_directory_path();
        const std::string pdf = (dir / "bench_documentos_pedido.pdf").string();
        const std::string floorPdf = (dir / "bench_documentos_pedido_floor.pdf").string();
        std::vector<double> tp, tb;
        // The page the floor draws: the program's own, laid out once.
        Modelo modeloPiso(&pedido, roderad::TAmbienteImpressaoPedido::Padrao(roderad::teste::ContextoDoTeste()));
        const auto pagina = modeloPiso.MontarRelatorio()->Prepare();
        // The program and the floor alternate which goes first.
        for (int k = 0; k < 23; ++k) {
            double p = 0, f = 0;
            auto programa = [&] {
                Modelo m(&pedido, roderad::TAmbienteImpressaoPedido::Padrao(roderad::teste::ContextoDoTeste()));
                const auto t0 = Clock::now();
                m.ImprimirDocumento(false, true, pdf);
                p = MsSince(t0);
            };
            auto piso = [&] {
                const auto t0 = Clock::now();
                PdfFloor(bare, *pagina, floorPdf);
                f = MsSince(t0);
            };
            if (k % 2) {
                piso();
                programa();
            } else {
                programa();
                piso();
            }
            if (k >= 3) {
                tp.push_back(p);
                tb.push_back(f);
            }
        }
        std::printf("DAV of %d items to PDF\n", kItens);
        const bool okPdf = ReportBesideFloor("  ", Median(tp), Median(tb), 300.0, 1.5);

        TModeloDAVBobinaTermica termica(&pedido,
                                        roderad::TAmbienteImpressaoPedido::Padrao(roderad::teste::ContextoDoTeste()));
        auto config = core::TConfiguration::Create();
        std::vector<double> ttp, ttb;
        std::size_t tamanho = 0;
        for (int k = 0; k < 203; ++k) {
            double p = 0, f = 0;
            auto programa = [&] {
                const auto t0 = Clock::now();
                tamanho += termica.MontarTexto(*config).size();
                p = MsSince(t0);
            };
            auto piso = [&] {
                const auto t0 = Clock::now();
                tamanho += TextoFloor(pedido).size();
                f = MsSince(t0);
            };
            if (k % 2) {
                piso();
                programa();
            } else {
                programa();
                piso();
            }
            if (k >= 3) {
                ttp.push_back(p);
                ttb.push_back(f);
            }
        }
        std::printf("thermal DAV of %d items composed (%zu bytes in all)\n", kItens, tamanho);
        const bool okTermica = ReportBesideFloor("  ", Median(ttp), Median(ttb), 1000.0, 2.0);
        std::filesystem::remove(pdf);
        std::filesystem::remove(floorPdf);
        resultado = okPdf && okTermica ? 0 : 2;
    }
    brevanto::Empresas.reset();
    brevanto::Connection.reset();
    return resultado;
}
