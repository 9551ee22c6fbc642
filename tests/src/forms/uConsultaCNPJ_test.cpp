/*
 * Checks the company lookup against a fake HTTP server that each test starts for itself. The
 * handler returns a prepared reply, Config points the lookup at that server, and the test examines
 * the mapped record, the exception or the requests the server recorded. Three outcomes are kept
 * apart: a record, an empty result for an unknown number, and an exception for a failure.
 */
#include "forms/uConsultaCNPJ.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ov_api/uExceptions.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"

namespace {

using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

const char kAtiva[] = R"({"status":"OK","cnpj":"11.222.333/0001-81","nome":"ACME COMERCIO LTDA","fantasia":"ACME",
"situacao":"ATIVA","logradouro":"AV SENADOR POMPEU","numero":"120","complemento":"SALA 2","cep":"60.060-000",
"bairro":"CENTRO","municipio":"FORTALEZA","uf":"CE","telefone":"(85) 3222-1111"})";

FakeHttpReply Json(std::string body, int status = 200) {
    FakeHttpReply r;
    r.Status = status;
    r.Headers = {{"Content-Type", "application/json"}};
    r.Body = std::move(body);
    return r;
}

// The base address ends in a slash because the digits of the number follow it directly. The
// time-out is in milliseconds; its default of 2000 suits the tests whose server answers at once.
forms::TConfigConsultaCNPJ Config(const FakeHttpServer& s, long timeout = 2000) {
    forms::TConfigConsultaCNPJ c;
    c.BaseUrl = s.BaseUrl() + "/v1/cnpj/";
    c.TimeoutMs = timeout;
    return c;
}

TEST(ConsultaCNPJ, FoundCompanyIsMappedField_by_field) {
    FakeHttpServer s([](const FakeHttpRequest&) { return Json(kAtiva); });
    const auto d = forms::ConsultarCNPJ("11.222.333/0001-81", Config(s));
    ASSERT_TRUE(d);
    // The punctuation of the number is dropped before it goes into the path.
    EXPECT_EQ(s.Requests().at(0).Target, "/v1/cnpj/11222333000181");
    EXPECT_EQ(d->Nome, "ACME COMERCIO LTDA");
    EXPECT_EQ(d->Fantasia, "ACME");
    EXPECT_TRUE(d->Ativa());
    EXPECT_EQ(d->Logradouro, "AV SENADOR POMPEU");
    EXPECT_EQ(d->Numero, "120");
    EXPECT_EQ(d->Complemento, "SALA 2");
    // The postcode is reduced to digits, 60.060-000 becoming 60060000, while the telephone stays
    // as the peer sent it.
    EXPECT_EQ(d->Cep, "60060000");
    EXPECT_EQ(d->Bairro, "CENTRO");
    EXPECT_EQ(d->Municipio, "FORTALEZA");
    EXPECT_EQ(d->UF, "CE");
    EXPECT_EQ(d->Telefone, "(85) 3222-1111");
}

TEST(ConsultaCNPJ, AnswersOfThePeer) {
    // An unknown number gives "none" whether the peer says so in the body with status 200 or
    // answers 404. A closed-down company is still found and merely not active, whereas a missing
    // or non-text name makes the whole answer invalid.
    struct Caso {
        const char* nome;
        FakeHttpReply resposta;
        const char* resultado;  // "found", "none", or the error's message start
    } casos[] = {
        {"unknown number", Json(R"({"status":"ERROR","message":"CNPJ inválido"})"), "none"},
        {"404", Json("{}", 404), "none"},
        {"inactive company", Json(R"({"status":"OK","nome":"X","situacao":"BAIXADA","uf":"CE"})"), "found"},
        {"not JSON", Json("<html>oops</html>"), "Resposta inválida da consulta de CNPJ"},
        {"JSON without a name", Json(R"({"status":"OK"})"), "Resposta inválida da consulta de CNPJ"},
        {"a name that is not text", Json(R"({"status":"OK","nome":{"a":1},"uf":"CE"})"),
         "Resposta inválida da consulta de CNPJ"},
        {"server error", Json("{}", 500), "Não foi possível consultar o CNPJ: 500"},
        {"closed without answer", FakeHttpReply{200, "OK", {}, "", false, 0, true},
         "Não foi possível consultar o CNPJ"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new server for each case; the handler refers to c, which outlives it within the round.
        FakeHttpServer s([&](const FakeHttpRequest&) { return c.resposta; });
        try {
            const auto d = forms::ConsultarCNPJ("11222333000181", Config(s));
            // Compared as text, so a case that should have thrown but returned fails here with
            // both results shown.
            EXPECT_EQ(std::string(d ? "found" : "none"), c.resultado);
            if (d && std::string(c.nome) == "inactive company") {
                EXPECT_FALSE(d->Ativa());
            }
        } catch (const core::EOperationError& e) {
            // rfind from position 0 compares only the start, as the end of the message may carry
            // further detail. Another exception type is not caught and fails the test.
            EXPECT_EQ(std::string(e.what()).rfind(c.resultado, 0), 0u) << e.what();
        }
    }
}

TEST(ConsultaCNPJ, ASlowPeerCostsNoMoreThanTheTimeOut) {
    FakeHttpServer s([](const FakeHttpRequest&) {
        FakeHttpReply r = Json(kAtiva);
        r.DelayMs = 5000;
        return r;
    });
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(forms::ConsultarCNPJ("11222333000181", Config(s, 300)), core::EOperationError);
    // The reply would take 5000 ms and the time-out is 300; the limit of 2500 leaves room for a
    // slow machine and still lies well below the delay.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2500));
}

TEST(ConsultaCNPJ, BadNumbersNeverReachThePeer) {
    FakeHttpServer s([](const FakeHttpRequest&) { return Json(kAtiva); });
    // 3, 13 and 15 digits instead of 14. The exception type differs from that of a failed lookup,
    // and the empty request list shows that the check comes before any request.
    EXPECT_THROW(forms::ConsultarCNPJ("123", Config(s)), core::EValidationError);
    EXPECT_THROW(forms::ConsultarCNPJ("1122233300018", Config(s)), core::EValidationError);
    EXPECT_THROW(forms::ConsultarCNPJ("112223330001811", Config(s)), core::EValidationError);
    EXPECT_TRUE(s.Requests().empty());
}

TEST(ConsultaCNPJ, TlsPeerIsVerified) {
    FakeHttpServer s([](const FakeHttpRequest&) { return Json(kAtiva); }, true);
    auto c = Config(s);
    // Both lookups use the same server and number and differ only in the authority file, so the
    // refusal can come only from checking the certificate.
    c.CaFile = testsupport::TestAuthority().CaFile;
    EXPECT_TRUE(forms::ConsultarCNPJ("11222333000181", c));
    c.CaFile = testsupport::TestAuthority().OtherCaFile;
    EXPECT_THROW(forms::ConsultarCNPJ("11222333000181", c), core::EOperationError)
        << "a server the trusted authority did not sign is refused";
}

}  // namespace
