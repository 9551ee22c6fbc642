// The order history report's layout: lines by time, the quote's printed
// status, the customer and number under the header, the note wrapping.
#include "roderad/relatorios/qrRoderadHist.h"
#include "src/brevanto/ConfigTeste.h"
#include "src/brevanto/PedidosTeste.h"
#include "src/roderad/relatorios/HistoricoPedidoTeste.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "report/QuickRep.h"
#include "report/Render.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad {
namespace {

using brevanto::teste::TPedidoTeste;
using teste::HistoricoPedidoReportTest;
using teste::PreviewGuardado;
using teste::TextosHistorico;

// The 11:00 line is inserted before the 10:00 one, so the expected order can come only from the
// time and not from the insertion or the id.
TEST_F(HistoricoPedidoReportTest, LinesPrintByTimeWithUserStatusAndNote) {
    // Pedido returns the order's id, which ties the history lines to it, while the report is asked
    // for by number and type (8201, 'V').
    const int id = Pedido(8201, "V");
    Linha(id, "2024-03-05 11:00:00", "P", 5, "FINALIZADO NO BALCAO");
    Linha(id, "2024-03-05 10:00:00", "A", 91, "CRIADO");
    auto r = TqrRoderadHist::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8201, 'V');
    auto m = r->Prepare();
    ASSERT_GE(m->PageCount(), 1);
    EXPECT_TRUE(m->Paper.Landscape);
    // The user code is padded to three digits, so 91 prints as 091 and 5 as 005.
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbCodUsuario"), (std::vector<std::string>{"091", "005"}));
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbNomeUsuario"), (std::vector<std::string>{"ANA", "BETO"}));
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbDescStatus"),
              (std::vector<std::string>{"Em aberto", "Ag. Pagamento"}))
        << "a DAV keeps the status text";
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbDataHora"),
              (std::vector<std::string>{"05/03/2024 10:00:00", "05/03/2024 11:00:00"}));
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbObservacoes"),
              (std::vector<std::string>{"CRIADO", "FINALIZADO NO BALCAO"}));
    EXPECT_EQ(TextosHistorico(*m, "QRBand1", "qrlTitulo"), std::vector<std::string>{"HISTÓRICO DO PEDIDO"});
    // The header pads its numbers as text: customer 1 prints with six digits and order 8201 with
    // ten.
    EXPECT_EQ(TextosHistorico(*m, "ChildBand1", "qrdbClienteId"), std::vector<std::string>{"000001"});
    EXPECT_EQ(TextosHistorico(*m, "ChildBand1", "qrdbNomeCliente"), std::vector<std::string>{"CLIENTE 1"});
    EXPECT_EQ(TextosHistorico(*m, "ChildBand1", "qrdbNumero"), std::vector<std::string>{"0000008201"});
    EXPECT_EQ(TextosHistorico(*m, "qrbColumnHeader", "qrlHistorico"), std::vector<std::string>{"HISTÓRICO"});
    // The PDF is written only when RODERAD_CAPTURAS names a folder. getenv gives null for an unset
    // variable, so the pointer is tested before its first character is read, and an empty value
    // also skips the file.
    if (const char* capturas = std::getenv("RODERAD_CAPTURAS"); capturas && *capturas)
        report::WritePdf(*m, std::string(capturas) + "/TqrRoderadHist.pdf", &m->Paper);
    r->FinalizarTransacaoRO();
}

// The type 'O' is what turns "Ag. Pagamento" into "Finalizado"; the 'V' order above has the same
// status P and keeps the text. The second line's note is exactly the status text, and it is
// replaced in the note column too, while CRIADO stays as it is.
TEST_F(HistoricoPedidoReportTest, AQuotePrintsFinalizadoForAwaitingPaymentInStatusAndNote) {
    const int id = Pedido(8202, "O");
    Linha(id, "2024-03-05 10:00:00", "A", 91, "CRIADO");
    Linha(id, "2024-03-05 11:00:00", "P", 91, "Ag. Pagamento");
    auto r = TqrRoderadHist::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8202, 'O');
    auto m = r->Prepare();
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbDescStatus"),
              (std::vector<std::string>{"Em aberto", "Finalizado"}));
    EXPECT_EQ(TextosHistorico(*m, "qrbDetail", "qrdbObservacoes"), (std::vector<std::string>{"CRIADO", "Finalizado"}));
    r->FinalizarTransacaoRO();
}

TEST_F(HistoricoPedidoReportTest, ALongNoteWrapsAndTheLineGrows) {
    const int id = Pedido(8203, "V");
    std::string nota;
    // Each word carries its number, PALAVRA0 to PALAVRA59, so a lost, repeated or swapped piece
    // would show when the lines are joined again. The note ends in a space, which the joining
    // below relies on.
    for (int i = 0; i < 60; ++i) nota += "PALAVRA" + std::to_string(i) + " ";
    Linha(id, "2024-03-05 10:00:00", "A", 91, nota);
    Linha(id, "2024-03-05 11:00:00", "B", 91, "CURTA");
    auto r = TqrRoderadHist::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8203, 'V');
    auto m = r->Prepare();
    // A wrapped note gives one item per printed line, all under the same name, in printing order.
    // Only page 1 is read, so both history lines have to fit on it.
    const auto itens = m->ItemsOf(1, "qrbDetail", "qrdbObservacoes");
    // Three is the least that shows wrapping: two lines of the long note plus the one of CURTA.
    ASSERT_GE(itens.size(), 3u) << "the long note takes more than one line";
    std::string junto;
    // The last item is CURTA and is left out. Trimming and adding one space puts back the space at
    // each line break and also the one that ends the note. Writing i + 1 < size() avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < itens.size(); ++i) junto += rtl::Trim(itens[i]->Text) + " ";
    EXPECT_EQ(junto, nota) << "nothing of the note is lost";
    EXPECT_EQ(rtl::Trim(itens.back()->Text), "CURTA");
    // The next line starts below the last wrapped line of the long note.
    const auto codigos = m->ItemsOf(1, "qrbDetail", "qrdbCodUsuario");
    // The user code prints once for each history line, however many lines its note takes, so
    // codigos[1] marks where the second history line starts.
    ASSERT_EQ(codigos.size(), 2u);
    EXPECT_GT(codigos[1]->Y, itens[itens.size() - 2]->Y);
    r->FinalizarTransacaoRO();
}

// The order 8204 exists only with type P. Asking for the same number as V or O must find none of
// its lines, and having no lines is not an error.
TEST_F(HistoricoPedidoReportTest, TheTypeIsPartOfTheKeyAndNoLinesPrintAnEmptyReport) {
    const int id = Pedido(8204, "P");
    Linha(id, "2024-03-05 10:00:00", "A", 91, "PRE-VENDA");
    for (char tipo : {'V', 'O'}) {
        // Names the type in a failure message, since both turns of the loop run the same checks.
        SCOPED_TRACE(tipo);
        auto r = TqrRoderadHist::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8204, tipo);
        auto m = r->Prepare();
        EXPECT_EQ(m->PageCount(), 1) << "an empty report still prints its page";
        EXPECT_TRUE(TextosHistorico(*m, "qrbDetail", "qrdbDescStatus").empty());
        r->FinalizarTransacaoRO();
    }
}

TEST_F(HistoricoPedidoReportTest, ExecutarShowsThePreviewAndEndsItsTransaction) {
    const int id = Pedido(8205, "V");
    Linha(id, "2024-03-05 10:00:00", "B", 91, "BAIXADO");
    // The test shares ownership of the preview, so its call count and status texts can still be
    // read after the former interface is put back.
    auto preview = std::make_shared<PreviewGuardado>();
    // The preview interface is set for the whole program, not for one report. The former one is
    // kept and put back right after Executar, so that later tests do not show their reports in
    // this object.
    auto anterior = report::SetPreviewInterface(preview);
    // Executar builds, shows and finishes the report by itself. The test holds no report object,
    // so there is no FinalizarTransacaoRO call here as in the tests above.
    TqrRoderadHist::Executar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8205, 'V');
    report::SetPreviewInterface(anterior);
    EXPECT_EQ(preview->chamadas, 1);
    EXPECT_EQ(preview->status, std::vector<std::string>{"Baixado"});
}

}  // namespace
}  // namespace roderad
