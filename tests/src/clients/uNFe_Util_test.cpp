/*
 * Checks the NF-e helpers against literal expected values: the table of return codes, the
 * exceptions built from it, text cleaning, date and time texts with their zone offset, and state
 * codes. Most cases are plain input and output pairs. The date tests that depend on the zone or on
 * the present time change process-wide state, the TZ variable and the rtl clock, and put it back
 * before they end.
 */
#include "clients/uNFe_Util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include "clients/uNFe_Globals.h"
#include "rtl/DateTime.h"

namespace nfe {
namespace {

// Sets the process's time zone for one test.
class FusoHorario {
public:
    explicit FusoHorario(const char* tz) {
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // no longer be valid once the environment changes.
        if (const char* a = std::getenv("TZ")) anterior_ = a, tinha_ = true;
        setenv("TZ", tz, 1);
        // The C library keeps its own parsed copy of the zone, so it must be told to read TZ
        // again.
        tzset();
    }
    ~FusoHorario() {
        if (tinha_)
            setenv("TZ", anterior_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string anterior_;
    // Tells an unset TZ from one set to an empty text; the destructor must remove the variable in
    // the first case and restore it in the second.
    bool tinha_ = false;
};

TEST(MensagensRetornoTest, HoldsTheListedCodesWithTheirKindOfMessage) {
    const auto t = MensagensRetorno();
    EXPECT_EQ(t.size(), 471u);
    std::map<int, int> vezes;
    for (const auto& r : t) {
        ++vezes[r.Codigo];
        SCOPED_TRACE(r.Codigo);
        // The lengths count UTF-8 bytes: "Rejeição: " has 10 characters, but ç and ã take two
        // bytes each, which makes 12; "Rejeiç" takes 7 in the same way.
        if (r.Codigo >= 301 && r.Codigo <= 303)
            EXPECT_EQ(r.Mensagem.substr(0, 12), "Uso Denegado");
        else if (r.Codigo > 155)
            EXPECT_EQ(r.Mensagem.substr(0, 12), "Rejeição: ");
        else
            EXPECT_NE(r.Mensagem.substr(0, 7), "Rejeiç");
    }
    // Two codes have two rows each, so 471 rows give 469 keys. The size is checked first because
    // operator[] below would insert a missing code.
    EXPECT_EQ(vezes.size(), 469u);
    EXPECT_EQ(vezes[128], 2);
    EXPECT_EQ(vezes[135], 2);
    int ate155 = 0;
    for (const auto& r : t) ate155 += r.Codigo <= 155;
    EXPECT_EQ(ate155, 29);
}

TEST(MensagensRetornoTest, QuotedTextsMatch) {
    const std::map<int, std::string> textos = {
        {100, "Autorizado o uso da NF-e"},
        {103, "Lote recebido com sucesso"},
        {104, "Lote processado"},
        {105, "Lote em processamento"},
        {106, "Lote não localizado"},
        {107, "Serviço em Operação"},
        {128, "Lote de Evento Processado"},
        {135, "Evento registrado e vinculado a NFC-e"},
        {136, "Evento registrado, mas não vinculado a NF-e"},
        {139, "Pedido de Download processado"},
        {140, "Download disponibilizado"},
        {150, "Autorizado o uso da NF-e, autorização concedida fora de prazo"},
        {151, "Cancelamento de NF-e homologado fora de prazo"},
        {999, "Rejeição: Erro não catalogado (informar a mensagem de erro capturado no tratamento da exceção)"},
    };
    // Codes 128 and 135 have two rows, so their texts here also fix which row the lookup must
    // choose.
    for (const auto& [codigo, texto] : textos) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(MensagemRetorno(codigo), texto);
    }
}

TEST(ENfeExceptionTest, MessageFromTheTableLastRowWinsUnknownCodeGivesEmpty) {
    ENfeException e(103, 2, "<x/>");
    EXPECT_STREQ(e.what(), "Erro: 103-Lote recebido com sucesso\r\nAmbiente: 2");
    EXPECT_EQ(e.Codigo(), 103);
    EXPECT_EQ(e.Ambiente(), 2);
    EXPECT_EQ(e.Xml(), "<x/>");
    EXPECT_STREQ(ENfeException(135, 1, "").what(), "Erro: 135-Evento registrado e vinculado a NFC-e\r\nAmbiente: 1");
    // Code 1 has no message: the whole text is empty, without prefix or environment, yet the XML
    // is still kept.
    ENfeException desconhecido(1, 2, "<y/>");
    EXPECT_STREQ(desconhecido.what(), "");
    EXPECT_EQ(desconhecido.Xml(), "<y/>");
    // A caller's own message skips the table, and the code is padded to three digits: 5 becomes
    // 005.
    EXPECT_STREQ(ENfeException(5, "Falhou", 1, "").what(), "Erro: 005-Falhou\r\nAmbiente: 1");
    EXPECT_STREQ(ENfeRespostaInvalida("oops").what(), "NF-E: O servidor retornou uma resposta inválida: oops");
    EXPECT_EQ(ENfeRespostaInvalida("oops").Resposta(), "oops");
}

TEST(LimparTextoNFeTest, CleansInWindows1252AndCollapsesBlanks) {
    // A tab becomes two blanks, which collapsing reduces to one; CR and LF vanish without leaving
    // a blank. The ends are trimmed with or without collapsing, and characters without a
    // replacement, such as ñ, pass unchanged.
    struct Caso {
        const char* entrada;
        bool colapsar;
        const char* saida;
    } casos[] = {
        {"Ação #1", false, "Acao .1"},
        {"a\tb", false, "a  b"},
        {"a\tb", true, "a b"},
        {"linha\r\nnova", false, "linhanova"},
        {"\"A&B\" <c> 'd'", false, "&quot;A&amp;B&quot; &lt;c&gt; &#39;d&#39;"},
        {"ÀÁÂÃ Ç ÉÊ Í ÓÔÕ ÚÛÜ", false, "AAAA C EE I OOO UUU"},
        {"àáâã ç éê í óôõ úûü", false, "aaaa c ee i ooo uuu"},
        {"1ª 2º 3° a–b", false, "1a 2o 3o a-b"},
        {"  muitos    brancos  ", true, "muitos brancos"},
        {"  muitos    brancos  ", false, "muitos    brancos"},
        {"ñ è", false, "ñ è"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(LimparTextoNFe(c.entrada, c.colapsar), c.saida);
    }
}

TEST(DataHoraTest, OffsetTextsFollowTheZoneSignAndMinutes) {
    const rtl::TDateTime dt = rtl::EncodeDateTime(2024, 5, 10, 9, 31, 12, 0);
    // POSIX zone texts count hours west of UTC as positive, the reverse of the ISO offset: BRT3
    // gives -180 minutes, and IST-5:30 gives 330.
    struct Caso {
        const char* tz;
        int minutos;
        const char* texto;
    } casos[] = {
        {"BRT3", -180, "-03:00"},
        {"UTC0", 0, "+00:00"},
        {"IST-5:30", 330, "+05:30"},
        {"NST3:30", -210, "-03:30"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tz);
        FusoHorario fuso(c.tz);
        EXPECT_EQ(DiferencaFusoMinutos(), c.minutos);
        EXPECT_EQ(FusoHorarioTexto(), c.texto);
        EXPECT_EQ(DataHoraComFuso(dt), std::string("2024-05-10T09:31:12") + c.texto);
    }
}

TEST(DataHoraTest, EventTimeIsNowWithTheRealOffset) {
    // The 600 milliseconds must be cut off, not rounded: the expected second stays 05.
    rtl::SetClock([] { return rtl::EncodeDateTime(2024, 1, 2, 3, 4, 5, 600); });
    {
        FusoHorario oeste("BRT3");
        EXPECT_EQ(DataHoraEventoNFe(), "2024-01-02T03:04:05-03:00");
    }
    {
        FusoHorario leste("CET-1");
        EXPECT_EQ(DataHoraEventoNFe(), "2024-01-02T03:04:05+01:00");
    }
    rtl::SetClock({});
}

TEST(DataHoraTest, AuthorityTextsAreReadByPosition) {
    // The offset is not applied: 14:30:15-03:00 yields 14:30:15.
    EXPECT_DOUBLE_EQ(DataHoraNFeParaDateTime("2024-05-10T14:30:15-03:00"),
                     rtl::EncodeDateTime(2024, 5, 10, 14, 30, 15, 0));
    EXPECT_THROW(DataHoraNFeParaDateTime("2024-05-10"), rtl::EConvertError);
    EXPECT_THROW(DataHoraNFeParaDateTime("ontem de tarde, lá pelas três"), rtl::EConvertError);

    EXPECT_TRUE(rtl::VarIsNull(DataHoraXmlParaVariant(rtl::Variant::Null())));
    EXPECT_DOUBLE_EQ(DataHoraXmlParaVariant(rtl::Variant("2024-05-10T14:30:15-03:00")).AsDateTime(),
                     rtl::EncodeDateTime(2024, 5, 10, 14, 30, 15, 0));
    // The variant reader also takes unpadded fields and absent seconds, which count as zero.
    EXPECT_DOUBLE_EQ(DataHoraXmlParaVariant(rtl::Variant("2024-5-1T7:05")).AsDateTime(),
                     rtl::EncodeDateTime(2024, 5, 1, 7, 5, 0, 0));
    EXPECT_THROW(DataHoraXmlParaVariant(rtl::Variant("10/05/2024 14:30")), rtl::EConvertError);
    EXPECT_THROW(DataHoraXmlParaVariant(rtl::Variant("2024-13-10T14:30:00")), rtl::EConvertError);
}

TEST(SiglaUFParaCodigoTest, ExactAbbreviations) {
    EXPECT_EQ(SiglaUFParaCodigo("CE"), "23");
    // Lower case is not matched, and a text that is not found gives an empty code instead of an
    // exception.
    EXPECT_EQ(SiglaUFParaCodigo("ce"), "");
    EXPECT_EQ(SiglaUFParaCodigo("VR"), "43");
    EXPECT_EQ(SiglaUFParaCodigo("VN"), "91");
}

}  // namespace
}  // namespace nfe
