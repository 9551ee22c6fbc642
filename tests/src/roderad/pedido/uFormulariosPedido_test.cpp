// The five document forms without a screen: their look, the defaults of a new
// order row, the finalisation status, the service order's item checks, the
// offers after a finalisation (printing, picking list, delivery platform) and
// the checks of "Novo" and "Abrir".
#include "roderad/pedido/uFormulariosPedido.h"

#include <gtest/gtest.h>

#include "brevanto/uExceptionsApp.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uDocumentoPedido.h"
#include "support/roderad/EditorTeste.h"
#include "support/ui/ScriptedDialogs.h"

namespace roderad::teste {
namespace {

using ui::mrNo;
using ui::mrYes;

// Each row is checked field by field against what Aparencia returns for a default configuration.
// The row values bind to Caso by position, and seven of them are consecutive bools, so a member
// added or moved in the struct must be matched in all five rows; a swap of two bools would still
// compile.
TEST(FormulariosPedido, AparenciaDeCadaFormulario) {
    struct Caso {
        const char* tipo;
        std::string titulo;
        // Only "V" expects -1 here; the other four types each expect a colour value of their own.
        int cor;
        bool formaPgto, presenca, imprimir, estoque, cancelarItem, limite, camposOrcamento;
        // Decimal places of the unit price: 4 for "T", 2 for the other types.
        int casas;
        std::string finaliza, produto, cliente;
    } casos[] = {
        {"V", "Lançamento de DAV (Documento Auxiliar de Venda)", -1, true, true, true, true, true, true, false, 2,
         "Finaliza (F8)", "Produto (F7):", "Cliente (F6):"},
        {"P", "Lançamento de Pré-venda", 0xF2FCE9, true, false, true, true, true, true, false, 2, "Finaliza (F8)",
         "Produto (F7):", "Cliente (F6):"},
        {"O", "Lançamento de Orçamento", 0xE9F0F8, true, false, true, true, true, false, true, 2, "Salvar (F8)",
         "Produto (F7):", "Cliente (F6):"},
        {"S", "Lançamento de Serviço", 0xBDDBB9, true, true, true, false, false, true, false, 2, "Finaliza (F8)",
         "Serviço (F7):", "Cliente (F6):"},
        {"T", "Lançamento de DAT (Documento Auxiliar de Transferência)", 0xC9DACE, false, false, false, true, true,
         true, false, 4, "Finaliza (F8)", "Produto (F7):", "Destinatário (F6):"},
    };
    for (const auto& c : casos) {
        // The rows share the same EXPECT lines, so without this trace a failure would not tell
        // which type it belongs to.
        SCOPED_TRACE(c.tipo);
        const auto f = TFormularioPedido::Criar(c.tipo);
        const TAparenciaFormulario a = f->Aparencia({});
        EXPECT_EQ(f->Tipo(), c.tipo);
        EXPECT_EQ(a.titulo, c.titulo);
        EXPECT_EQ(a.cor, c.cor);
        EXPECT_EQ(a.formaPgtoVisivel, c.formaPgto);
        EXPECT_EQ(a.presencaVisivel, c.presenca);
        EXPECT_EQ(a.imprimirVisivel, c.imprimir);
        EXPECT_EQ(a.estoqueVisivel, c.estoque);
        EXPECT_EQ(a.cancelarItemVisivel, c.cancelarItem);
        EXPECT_EQ(a.limiteVisivel, c.limite);
        EXPECT_EQ(a.camposOrcamento, c.camposOrcamento);
        EXPECT_EQ(a.casasPrecoUnitario, c.casas);
        EXPECT_EQ(a.textoFinaliza, c.finaliza);
        EXPECT_EQ(a.rotuloProduto, c.produto);
        EXPECT_EQ(a.rotuloCliente, c.cliente);
    }
    // These two lines look at a flag outside the table: with the same default configuration, "P"
    // sets it and "V" does not.
    EXPECT_TRUE(TFormularioPedido::Criar("P")->Aparencia({}).ipiSempreOculto);
    EXPECT_FALSE(TFormularioPedido::Criar("V")->Aparencia({}).ipiSempreOculto);
    // The label's visibility depends on the configuration and not on the type alone: "V" shows it
    // with codCliente 10 and hides it with the default configuration.
    TConfigFormularios p10;
    p10.codCliente = 10;
    EXPECT_TRUE(TFormularioPedido::Criar("V")->Aparencia(p10).etiquetaVisivel);
    EXPECT_FALSE(TFormularioPedido::Criar("V")->Aparencia({}).etiquetaVisivel);
    // The type of a form and the type of the document it opens next can differ: Tipo() of "S" is
    // "S", but its new document is a "V".
    EXPECT_EQ(TFormularioPedido::Criar("S")->TipoNovoDocumento(), "V");
    // An unknown type raises an exception instead of returning an empty pointer, which is why the
    // tests can use the result of Criar directly.
    EXPECT_THROW(TFormularioPedido::Criar("X"), core::EArgumentoInvalido);
}

// These rules are read from the form without passing a configuration. The exceptions are what to
// watch: only "O" is a quote, only "T" needs no salesperson and has no price by quantity, and only
// "S" does not restrict the removal of goods.
TEST(FormulariosPedido, RegrasDeCadaTipo) {
    struct {
        const char* tipo;
        std::string coluna, nome;
        bool orcamento, vendedor, precoPorQtde, restringeExclusao;
    } casos[] = {
        {"V", "ult_pedido_venda", "PEDIDO", false, true, true, true},
        {"P", "ult_pre_venda", "PEDIDO", false, true, true, true},
        {"O", "ult_pedido_orcamento", "ORÇAMENTO", true, true, true, true},
        {"S", "ult_pedido_os", "PEDIDO", false, true, true, false},
        {"T", "ult_dat", "PEDIDO", false, false, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        auto f = TFormularioPedido::Criar(c.tipo);
        EXPECT_EQ(f->Tipo(), c.tipo);
        EXPECT_EQ(f->ColunaNumero(), c.coluna);
        EXPECT_EQ(f->NomeDocumento(), c.nome);
        EXPECT_EQ(f->Orcamento(), c.orcamento);
        EXPECT_EQ(f->ExigeVendedor(), c.vendedor);
        EXPECT_EQ(f->PrecoPorQuantidade(), c.precoPorQtde);
        EXPECT_EQ(f->RestringeExclusaoMercadorias(), c.restringeExclusao);
    }
    // "C" is refused here although TGeradorEmailFactory accepts it: the two factories keep
    // separate lists of types, so a type added to one does not appear in the other.
    EXPECT_THROW(TFormularioPedido::Criar("C"), core::EArgumentoInvalido);
}

// NovoRegistro mixes configured values with fixed ones. An empty or blank CFOP gives 5102 and an
// empty bank gives 001, while configured values such as 5405 and 237 are taken as they are.
TEST(FormulariosPedido, PadroesDoNovoRegistro) {
    struct Caso {
        const char* nome;
        std::string cfop, banco, cfopEsperado, bancoEsperado;
    } casos[] = {
        {"nothing configured", "", "", "5102", "001"},
        {"blank CFOP counts as empty", "    ", "", "5102", "001"},
        {"configured", "5405", "237", "5405", "237"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TConfigFormularios config;
        config.cfoVendaDentroEstado = c.cfop;
        config.bancoPadrao = c.banco;
        // The configuration holds a number but the order row holds text, so 9 must arrive as "9"
        // in TIPO_FRETE.
        config.tipoFretePadrao = 9;
        config.estacaoId = 3;
        config.vendedorUsuario = 12;
        TPedidoCabecalho cab;
        // A number is put in beforehand so that the 0 expected below proves NovoRegistro resets
        // it, and does not merely reflect a fresh row.
        cab.NUMERO = 77;
        TFormularioPedido::Criar("V")->NovoRegistro(cab, config);
        EXPECT_EQ(cab.ACODNATOPE, c.cfopEsperado);
        EXPECT_EQ(cab.ACODBANCO, c.bancoEsperado);
        EXPECT_EQ(cab.STATUS, "A");
        EXPECT_EQ(cab.TIPONOTA, "C");
        EXPECT_EQ(cab.TIPO_FRETE, "9");
        EXPECT_EQ(cab.ESTACAO_ID, 3);
        EXPECT_EQ(cab.VENDEDOR_ID, 12);
        EXPECT_EQ(cab.NUMERO, 0);
        // From here to DOMICILIO the values are the same in all three rows, whatever CFOP and bank
        // the configuration carries.
        EXPECT_EQ(cab.FLAG_IMPRESSAO, "N");
        EXPECT_EQ(cab.IND_PRES, "1");
        EXPECT_EQ(cab.IND_INTERMED, "0");
        EXPECT_EQ(cab.TIPO_ENTREGA, "B");
        EXPECT_EQ(cab.COD_TABELA_PRECO, "VP");
        EXPECT_EQ(cab.DOMICILIO, "F");
    }
    // TIPO takes the type the form was created with. This holds for "S" too, even though its
    // TipoNovoDocumento answers "V".
    for (const char* tipo : {"V", "P", "O", "S", "T"}) {
        SCOPED_TRACE(tipo);
        TPedidoCabecalho cab;
        TFormularioPedido::Criar(tipo)->NovoRegistro(cab, {});
        EXPECT_EQ(cab.TIPO, tipo);
    }
    // For a quote, the validity and the commercial terms are copied from the configuration into
    // the order row.
    TConfigFormularios config;
    config.prazoValidadeOrc = 15;
    config.condicoesOrcamento = "30/60 DIAS";
    TPedidoCabecalho orc;
    TFormularioPedido::Criar("O")->NovoRegistro(orc, config);
    EXPECT_EQ(orc.VALIDADE, 15);
    EXPECT_EQ(orc.CONDICOES_COMERCIALIZACAO, "30/60 DIAS");
}

// Finalising turns "A" into "P" for all five types. Status "D" survives only in a quote: "O" keeps
// it, while "V" with the same "D" goes to "P".
TEST(FormulariosPedido, StatusDaFinalizacao) {
    struct Caso {
        const char* tipo;
        std::string antes, depois;
    } casos[] = {{"V", "A", "P"}, {"P", "A", "P"}, {"S", "A", "P"}, {"T", "A", "P"},
                 {"O", "A", "P"}, {"O", "D", "D"}, {"V", "D", "P"}};
    for (const auto& c : casos) {
        // "V" and "O" both appear twice in the table, so the trace needs the earlier status as
        // well as the type to name a row.
        SCOPED_TRACE(std::string(c.tipo) + " " + c.antes);
        TPedidoCabecalho cab;
        cab.STATUS = c.antes;
        TFormularioPedido::Criar(c.tipo)->DefinirStatusFinalizacao(cab);
        EXPECT_EQ(cab.STATUS, c.depois);
    }
}

// The refusal depends on two things together: status "D" and a second argument of false. Changing
// either one lets the write through, as the two EXPECT_NO_THROW lines show. The "D" that
// DefinirStatusFinalizacao preserves in a quote is what makes this check work after a
// finalisation.
TEST(FormulariosPedido, OrcamentoAprovadoNaoMuda) {
    const auto f = TFormularioPedido::Criar("O");
    TPedidoCabecalho cab;
    cab.STATUS = "D";
    EsperarErro<core::ESecurityError>([&] { f->AntesGravarCabecalho(cab, false); },
                                      "Não é permitido alterar um orçamento aprovado.");
    EXPECT_NO_THROW(f->AntesGravarCabecalho(cab, true));  // closing the window
    cab.STATUS = "P";
    EXPECT_NO_THROW(f->AntesGravarCabecalho(cab, false));
}

// ValidarItem reports a refusal in two ways: it throws with a message and, for a fault in an entry
// field, first calls focar with that field's name. Each refused row breaks a single rule, so its
// message identifies the check that fired.
TEST(FormulariosPedido, ItensDaOrdemDeServico) {
    const auto f = TFormularioPedido::Criar("S");
    TProdutoPedido servico;
    servico.codigo = "S1";
    servico.tipoProduto = "2";
    // Copied from the service so that the two products differ only in tipoProduto, "2" for a
    // service and "1" for goods. The refusal of the goods row can then come from nothing else.
    TProdutoPedido mercadoria = servico;
    mercadoria.tipoProduto = "1";
    struct Caso {
        const char* nome;
        // The discount rows bracket the limit: 99.9 is accepted and 99.95 is refused. A quantity
        // of 0 and a quantity of -1 are both refused, but with different messages.
        double valor, qtde, desconto;
        std::string unidade, codigo;
        const TProdutoPedido* produto;
        // An empty mensagem marks a row that must be accepted. An empty foco means no field gets
        // the focus, which is also the case for the goods and missing-code refusals.
        std::string mensagem, foco;
    } casos[] = {
        {"zero price", 0, 1, 0, "UN", "S1", &servico,
         "Não é possivel lancar um serviço com valor unit. zerado ou negativo", "valorUnit"},
        {"negative quantity", 10, -1, 0, "UN", "S1", &servico,
         "Não é possivel lancar um serviço com quantidade negativa", "qtde"},
        {"zero quantity", 10, 0, 0, "UN", "S1", &servico, "Não é possivel lancar um serviço com quantidade zero",
         "qtde"},
        {"discount out of range", 10, 1, 99.95, "UN", "S1", &servico, "Desconto fora da faixa permitida", "desconto"},
        {"no unit", 10, 1, 0, "  ", "S1", &servico, "Não é possivel lancar um serviço sem informar a unidade de venda",
         "unidade"},
        {"goods after every other check passed", 10, 1, 0, "UN", "S1", &mercadoria,
         "Só é permitido lancar serviços nessa opção", ""},
        {"no code", 10, 1, 0, "UN", "", &servico,
         "Não é possivel lancar um serviço sem informar o código ou a referencia!", ""},
        {"accepted", 10, 1, 99.9, "UN", "S1", &servico, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string focado;
        TFormularioPedido::TEntradaValidacao e;
        e.valorUnit = c.valor;
        e.qtde = c.qtde;
        e.desconto = c.desconto;
        e.unidade = c.unidade;
        e.codigo = c.codigo;
        // The lambda writes to a local declared inside the loop, so a field focused in one row
        // cannot be mistaken for the result of the next.
        e.focar = [&](const char* campo) { focado = campo; };
        if (c.mensagem.empty())
            EXPECT_NO_THROW(f->ValidarItem(e, *c.produto));
        else
            EsperarErro<app::EValidationError>([&] { f->ValidarItem(e, *c.produto); }, c.mensagem);
        EXPECT_EQ(focado, c.foco);
    }
    // The other forms add no item check here.
    TFormularioPedido::TEntradaValidacao vazia;
    // This is the same goods product that "S" has just refused, now with an entry that has no code
    // either.
    EXPECT_NO_THROW(TFormularioPedido::Criar("V")->ValidarItem(vazia, mercadoria));
}

// AposFinalizar acts only through the callbacks in TAcoesFinalizacao and through dialogs, so the
// fixture records the former in chamadas and logs and scripts the latter. Finalizar creates a new
// form for each call; what one call leaves for the next lives in estado and cab, and a test that
// wants a fresh start must reset them.
class AposFinalizarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks capture the fixture, not copies of its values, so a test can set erro or
        // semRomaneio after SetUp and still steer them.
        acoes.imprimir = [this] {
            // Thrown before the call is recorded, so a failed print leaves no "imprimir" in
            // chamadas.
            if (!erro.empty()) throw rtl::Exception(erro);
            chamadas.push_back("imprimir");
        };
        acoes.imprimirRomaneio = [this](bool completo) {
            chamadas.push_back(completo ? "romaneio completo" : "romaneio");
        };
        acoes.temItensSemRomaneio = [this] { return semRomaneio; };
        // The transaction number goes back through the reference parameter and the bool tells
        // success; the 4321 set here must reappear in the message shown to the user.
        acoes.enviarRendiva = [this](std::int64_t& transacao) {
            chamadas.push_back("rendiva");
            transacao = 4321;
            return true;
        };
        acoes.logDebug = [this](const std::string& t) { logs.push_back(t); };
        // The number is padded differently by use: 123 becomes 000123 in the dialogs and
        // DAV0000000123 in the log line.
        cab.NUMERO = 123;
    }
    // tipoItens uses the values that TipoItensPedido returns; the default 1 stands for a document
    // that has goods and no services.
    void Finalizar(const char* tipo, int tipoItens = 1) {
        TFormularioPedido::Criar(tipo)->AposFinalizar(cab, tipoItens, config, estado, acoes);
    }

    ui::test::ScriptedDialogs dialogos;
    TConfigFormularios config;
    TEstadoFinalizacao estado;
    TAcoesFinalizacao acoes;
    TPedidoCabecalho cab;
    std::vector<std::string> chamadas, logs;
    bool semRomaneio = true;
    std::string erro;
};

// For "V", impPedFinalizar selects the behaviour: 0 asks, 1 prints without asking, -1 prints
// nothing, and 5 does nothing at all. Showing the number also needs informarNumPedAoConcluir, and
// applies to 1 and -1 only. The state can cancel printing: PB and ES ask nothing with 0, and PB
// with 1 shows the number without printing.
TEST_F(AposFinalizarTest, DAVPerguntaPorEstadoEConfiguracao) {
    config.imprimirRomaneioAoFinalizar = 2;  // no picking-list offer here
    struct Caso {
        const char* nome;
        std::string uf;
        int imp;
        bool informar;
        // The 0 doubles as the condition that skips ExpectQuestion below, so it must stay
        // different from mrYes and mrNo.
        int resposta;  // 0: no question expected
        bool mensagem;
        bool imprime;
    } casos[] = {
        {"PB asks nothing", "PB", 0, true, 0, false, false},
        {"ES asks nothing", "ES", 0, false, 0, false, false},
        {"SP asks, Yes prints", "SP", 0, false, mrYes, false, true},
        {"SP asks, No", "SP", 0, false, mrNo, false, false},
        {"1 without the number prints at once", "SP", 1, false, 0, false, true},
        {"1 with the number", "SP", 1, true, 0, true, true},
        {"1 in PB shows the number only", "PB", 1, true, 0, true, false},
        {"-1 shows the number", "SP", -1, true, 0, true, false},
        {"-1 without it", "SP", -1, false, 0, false, false},
        {"other values", "SP", 5, true, 0, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        config.uf = c.uf;
        config.impPedFinalizar = c.imp;
        config.informarNumPedAoConcluir = c.informar;
        // Every run leaves FImpressaoSolicitada set, which would suppress the offer in the next
        // row, so the state starts afresh.
        estado = {};
        chamadas.clear();
        if (c.mensagem)
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Finalizar Pedido",
                                   "Operação realizada com sucesso, anote o Nº do Pedido: 000123.");
        if (c.resposta)
            dialogos.ExpectQuestion("Impressão de Pedido", "Deseja Imprimir o Pedido Nº: 000123?", c.resposta);
        Finalizar("V");
        EXPECT_TRUE(dialogos.Done());
        // Both arms name the vector type because a braced list cannot be an operand of the
        // conditional operator.
        EXPECT_EQ(chamadas, c.imprime ? std::vector<std::string>{"imprimir"} : std::vector<std::string>{});
        // The request flag is set even in the rows where nothing is asked or printed; it records
        // that the offer was dealt with, not that paper came out. FImprimindo, by contrast, must
        // be off again once the call returns.
        EXPECT_TRUE(estado.FImpressaoSolicitada);
        EXPECT_FALSE(estado.FImprimindo);
    }
    // ASSERT stops the test here, since calling back() on an empty vector would be undefined
    // behaviour.
    ASSERT_FALSE(logs.empty());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the line free.
    EXPECT_EQ(logs.back().rfind("DAV0000000123 Finalizado. Iniciando processo de impressão do DAV", 0), 0u);
}

// The second call uses another form type but the same estado, so it is the shared flag, and not
// anything kept in the form, that prevents the second print.
TEST_F(AposFinalizarTest, DAVNaoOfereceImpressaoDuasVezes) {
    config.uf = "SP";
    config.impPedFinalizar = 1;
    config.imprimirRomaneioAoFinalizar = 2;
    Finalizar("V");
    Finalizar("P");
    EXPECT_EQ(chamadas, std::vector<std::string>{"imprimir"});
}

// A setting of 1 prints the picking list at once and 0 asks first. Several conditions come before
// that: a document with services only (tipoItens 2) gets none, while a mixed one (3) does; nothing
// is printed when no item is still without a list; and "T" skips it while the window is closing.
// With codCliente 33 it is printed even under setting 2, which otherwise offers nothing.
TEST_F(AposFinalizarTest, RomaneioDeSeparacao) {
    config.impPedFinalizar = 5;  // no print offer
    struct Caso {
        const char* nome;
        const char* tipo;
        int tipoItens;
        int configuracao;
        int pers;
        bool fechando, semRomaneio;
        int resposta;
        std::vector<std::string> esperado;
    } casos[] = {
        {"1 prints", "V", 1, 1, 0, false, true, 0, {"romaneio completo"}},
        {"0 asks, Yes", "P", 3, 0, 0, false, true, mrYes, {"romaneio completo"}},
        {"0 asks, No", "V", 1, 0, 0, false, true, mrNo, {}},
        {"services only never", "V", 2, 1, 0, false, true, 0, {}},
        {"already printed", "V", 1, 1, 0, false, false, 0, {}},
        {"personalization 33 prints at once", "T", 1, 2, 33, false, true, 0, {"romaneio completo"}},
        {"DAT closing", "T", 1, 1, 0, true, true, 0, {}},
        {"DAT asks", "T", 1, 0, 0, false, true, mrYes, {"romaneio completo"}},
        {"service order never", "S", 1, 1, 0, false, true, 0, {}},
    };
    // With this set, the callback receives completo as true, so the rows that print expect
    // "romaneio completo" and not the shorter text.
    config.forcarRomaneioCompleto = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        config.imprimirRomaneioAoFinalizar = c.configuracao;
        config.codCliente = c.pers;
        // Reset first and then set FFechando, as assigning a fresh state afterwards would wipe the
        // closing flag of the row.
        estado = {};
        estado.FFechando = c.fechando;
        semRomaneio = c.semRomaneio;
        chamadas.clear();
        if (c.resposta)
            dialogos.ExpectQuestion("Impressão de Pedido", "Deseja Imprimir o Romaneio de Separação?", c.resposta);
        Finalizar(c.tipo, c.tipoItens);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(chamadas, c.esperado);
    }
}

// The exception from the print callback must not leave AposFinalizar: it becomes a warning with
// the original text appended. FImprimindo has to be cleared on this path as well as on the normal
// one.
TEST_F(AposFinalizarTest, ErroDeImpressaoViraAviso) {
    config.uf = "SP";
    config.impPedFinalizar = 1;
    config.imprimirRomaneioAoFinalizar = 2;
    erro = "Impressora desligada";
    dialogos.ExpectWarning("Ocorreu um erro inesperado na impressão.\rInforme a Ostravel: Impressora desligada");
    EXPECT_NO_THROW(Finalizar("V"));
    EXPECT_TRUE(dialogos.Done());
    EXPECT_FALSE(estado.FImprimindo);
}

// With the same ES and setting 0, "V" asks nothing, as the table for the DAV shows, but "S" does
// ask. Only one question is scripted for the two calls, so the second one must stay silent.
TEST_F(AposFinalizarTest, OrdemDeServicoPerguntaEmQualquerEstado) {
    config.uf = "ES";
    config.impPedFinalizar = 0;
    dialogos.ExpectQuestion("Impressão de Pedido", "Deseja Imprimir o Pedido Nº: 000123?", mrYes);
    Finalizar("S");
    EXPECT_EQ(chamadas, std::vector<std::string>{"imprimir"});
    Finalizar("S");  // asked once per window
    EXPECT_TRUE(dialogos.Done());
}

TEST_F(AposFinalizarTest, OrcamentoImpressaoEPlataforma) {
    config.impPedFinalizar = 0;
    // The platform offer needs this integration switch. With enviarOrcamentoRendiva at 0 the user
    // is asked before sending, and with 1 the quote is sent without a question.
    config.temIntegracaoRendiva = true;
    config.enviarOrcamentoRendiva = 0;
    // The print question is scripted ahead of the platform question, and the message with the
    // transaction number follows the sending. The recorded calls below confirm that order.
    dialogos.ExpectQuestion("Impressão de Orçamento", "Deseja Imprimir o Orçamento Nº: 000123?", mrYes)
        .ExpectQuestion("Plataforma Rendiva", "Deseja enviar o orçamento Nº: 000123 para plataforma Rendiva?", mrYes)
        .ExpectMessage(ui::MsgIcon::Information, "Controle de entregas",
                       "Operação realizada com sucesso. Transação No.: 4321");
    Finalizar("O");
    EXPECT_TRUE(dialogos.Done());
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    EXPECT_EQ(chamadas, (std::vector<std::string>{"imprimir", "rendiva"}));

    // Already printed: no print offer, the platform is still offered; a quote
    // with a platform transaction is not sent again.
    chamadas.clear();
    cab.LIMPRESSO = "T";
    config.enviarOrcamentoRendiva = 1;
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Controle de entregas",
                           "Operação realizada com sucesso. Transação No.: 4321");
    Finalizar("O");
    EXPECT_EQ(chamadas, std::vector<std::string>{"rendiva"});
    // An existing transaction number wins over the setting: enviarOrcamentoRendiva is still 1
    // here, yet nothing is sent and no dialog appears.
    cab.RENDIVA_TRANSACAO_ID = 9;
    chamadas.clear();
    Finalizar("O");
    EXPECT_TRUE(chamadas.empty());
    EXPECT_TRUE(dialogos.Done());
}

// Two gates are checked, one for a new document and one for opening a DAV. The first has no
// supervisor result to draw on in these rows, while the second is also tried with an authorisation
// standing in for the missing key.
TEST(FormulariosPedido, AcessoANovoEAbrir) {
    class TDireitos : public IAutorizacoesPedido {
    public:
        std::vector<std::string> chaves;
        // Empty by default, which makes Autorizar act as a refusal until a test assigns a user.
        std::optional<TAutorizacao> autorizacao;
        bool TemPermissao(const std::string& c) override {
            return std::find(chaves.begin(), chaves.end(), c) != chaves.end();
        }
        std::optional<TAutorizacao> Autorizar(const std::string&, const std::string&) override { return autorizacao; }
        std::optional<std::string> SolicitarSenhaSupervisor(const std::string&) override { return std::nullopt; }
    } direitos;
    struct Caso {
        const char* nome;
        const char* tipo;
        std::vector<std::string> chaves;
        // A key alone is not enough for "V" and "P": the matching switch in the configuration must
        // be on too. "S" needs its key and codCliente 4, whereas "T" passes with no key and both
        // switches off.
        bool permiteDAV, permitePV;
        int pers;
        bool aceito;
    } casos[] = {
        {"DAV with key", "V", {"P_FAZER_DAV"}, true, true, 0, true},
        {"DAV without key", "V", {}, true, true, 0, false},
        {"DAV not allowed by the company", "V", {"P_FAZER_DAV"}, false, true, 0, false},
        {"pre-sale", "P", {"P_FAZER_PV"}, true, true, 0, true},
        {"pre-sale off", "P", {"P_FAZER_PV"}, true, false, 0, false},
        {"quote", "O", {"P_FAZER_ORC"}, true, true, 0, true},
        {"service order outside personalization 4", "S", {"P_FAZER_OS"}, true, true, 0, false},
        {"service order", "S", {"P_FAZER_OS"}, true, true, 4, true},
        {"DAT always", "T", {}, false, false, 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        direitos.chaves = c.chaves;
        TConfigFormularios config;
        config.permiteFzDAV = c.permiteDAV;
        config.permiteFzPreVendas = c.permitePV;
        config.codCliente = c.pers;
        if (c.aceito)
            EXPECT_NO_THROW(VerificarAcessoNovoDocumento(c.tipo, config, direitos));
        else
            EsperarErro<core::EValidationError>([&] { VerificarAcessoNovoDocumento(c.tipo, config, direitos); },
                                                "Acesso negado!");
    }

    std::vector<std::string> logs;
    auto log = [&](const std::string& t, int tipo) { logs.push_back(std::to_string(tipo) + " " + t); };
    TConfigFormularios config;
    // Holding the key opens the window without any log entry; only access granted by another user
    // is recorded.
    direitos.chaves = {"P_ABRIR_DAV"};
    EXPECT_NO_THROW(VerificarAcessoAbrirDAV(config, direitos, log));
    EXPECT_TRUE(logs.empty());
    direitos.chaves.clear();
    EsperarErro<core::EValidationError>([&] { VerificarAcessoAbrirDAV(config, direitos, log); }, "Acesso negado!");
    // With the key still missing, the authorisation lets the call through and is logged under type
    // 8, with user id 5 padded to 005. The exact comparison with one entry also proves that the
    // refused call before it logged nothing.
    direitos.autorizacao = TAutorizacao{5, "SUPERVISOR"};
    EXPECT_NO_THROW(VerificarAcessoAbrirDAV(config, direitos, log));
    EXPECT_EQ(logs, std::vector<std::string>{"8 Autorizado acesso a tela de abertura de DAV por 005-SUPERVISOR"});
    // The authorisation is still in place here, so this shows that it cannot override the
    // configuration switch.
    config.permiteFzDAV = false;
    EsperarErro<core::EValidationError>([&] { VerificarAcessoAbrirDAV(config, direitos, log); }, "Acesso negado!");
}

// The result combines two values: 1 when there are goods (TIPOPRODUTO "1") and 2 when there are
// services ("2"). An empty document therefore gives 0 and a mixed one 1 + 2 = 3.
TEST(FormulariosPedido, TiposDeItens) {
    TDocumentoPedido d;
    d.Novo({});
    EXPECT_EQ(TipoItensPedido(d), 0);
    TItemPedidoLinha i;
    i.ITEM_ID = 1;
    i.TIPOPRODUTO = "2";
    d.AdicionarItem(i);
    EXPECT_EQ(TipoItensPedido(d), 2);
    i.ITEM_ID = 2;
    i.TIPOPRODUTO = "1";
    d.AdicionarItem(i);
    EXPECT_EQ(TipoItensPedido(d), 3);
    // This removes the service, which was added first, so the result drops from 3 to 1: it follows
    // the items still present and does not keep what was once added.
    d.ExcluirItem(1);
    EXPECT_EQ(TipoItensPedido(d), 1);
}

}  // namespace
}  // namespace roderad::teste
