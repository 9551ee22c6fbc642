/*
 * Checks how timestamps pass between the WMS text form and rtl::TDateTime, and how UTC becomes
 * local time. The two text conversions are tested without zones, UtcToLocal with named ones.
 * TMapper then shows that the zone given to its constructor reaches the dates it reads from JSON.
 * Bad zone names must be refused with one exception type by UtcToLocal, TMapper and TWmsClient.
 */
#include "clients/uWmsUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clients/uWmsClientImpl.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace wms {
namespace {

using rtl::EncodeDateTime;

TEST(WmsDatas, TextoDaData) {
    EXPECT_EQ(DateTimeToWmsText(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), "2024-03-05 14:07:09");
    EXPECT_EQ(DateTimeToWmsText(EncodeDateTime(987, 12, 31, 0, 0, 0, 0)), "0987-12-31 00:00:00");
}

TEST(WmsDatas, LeCamposPorPosicao) {
    struct Caso {
        const char* nome;
        const char* texto;
    } casos[] = {
        {"blank", "2024-03-05 14:07:09"},
        {"T, fraction and zone", "2024-03-05T14:07:09.123456Z"},
        {"other separators", "2024/03/05_14h07m09+03:00"},
    };
    // Fields are read by position, so the separators may differ. What follows the seconds has no
    // effect: +03:00 does not shift 14:07:09, and .123456 adds no fraction.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(WmsTextToDateTime(c.texto), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    }
}

TEST(WmsDatas, TextoInvalidoLevantaErroDeConversao) {
    struct Caso {
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {"", "'' is not a valid integer value"},
        {"2024-03-05 14:07:0", "'2024-03-05 14:07:0' is not a valid integer value"},
        {"2024-0a-05 14:07:09", "'0a' is not a valid integer value"},
    };
    // The second text has 18 characters, one short of a full timestamp, and is quoted whole in the
    // message. The third has full length, so the message quotes the bad field alone, '0a'.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        try {
            WmsTextToDateTime(c.texto);
            ADD_FAILURE() << "no error";
        } catch (const rtl::EConvertError& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
    // 13 is a valid integer, so this failure is one of range and not of digits; the exception type
    // stays the same.
    EXPECT_THROW(WmsTextToDateTime("2024-13-05 14:07:09"), rtl::EConvertError);
}

TEST(WmsDatas, UtcParaLocalPelaRegraDaPropriaData) {
    struct Caso {
        const char* nome;
        const char* zona;
        rtl::TDateTime utc;
        rtl::TDateTime local;
    } casos[] = {
        {"Sao Paulo without summer time", "America/Sao_Paulo", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0),
         EncodeDateTime(2024, 3, 5, 11, 7, 9, 0)},
        {"Sao Paulo summer 2018", "America/Sao_Paulo", EncodeDateTime(2018, 12, 15, 12, 0, 0, 0),
         EncodeDateTime(2018, 12, 15, 10, 0, 0, 0)},
        {"Sao Paulo winter 2018", "America/Sao_Paulo", EncodeDateTime(2018, 7, 15, 12, 0, 0, 0),
         EncodeDateTime(2018, 7, 15, 9, 0, 0, 0)},
        {"Berlin winter", "Europe/Berlin", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0),
         EncodeDateTime(2024, 1, 15, 13, 0, 0, 0)},
        {"Berlin summer", "Europe/Berlin", EncodeDateTime(2024, 7, 15, 12, 0, 0, 0),
         EncodeDateTime(2024, 7, 15, 14, 0, 0, 0)},
        {"Berlin just before the change", "Europe/Berlin", EncodeDateTime(2024, 3, 31, 0, 59, 59, 0),
         EncodeDateTime(2024, 3, 31, 1, 59, 59, 0)},
        {"Berlin at the change", "Europe/Berlin", EncodeDateTime(2024, 3, 31, 1, 0, 0, 0),
         EncodeDateTime(2024, 3, 31, 3, 0, 0, 0)},
        {"UTC", "UTC", EncodeDateTime(2024, 7, 15, 12, 0, 0, 0), EncodeDateTime(2024, 7, 15, 12, 0, 0, 0)},
    };
    // The offset comes from the date being converted: São Paulo is three hours behind UTC in July
    // 2018 but two in December. The two Berlin cases around the change are one second apart in
    // UTC, yet give 01:59:59 and 03:00:00, because the local hour from 2 to 3 is skipped.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_TRUE(rtl::SameDateTime(UtcToLocal(c.utc, c.zona), c.local))
            << rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", UtcToLocal(c.utc, c.zona));
    }
}

TEST(WmsDatas, ZonaDadaAoLeitorValeParaAsDatasLidas) {
    const auto j = TMapper::Json::parse(
        R"({"id":"p1","createdAt":"2024-07-15 12:00:00","updatedAt":"2024-07-15 12:00:00","sku":"P1","name":"N"})");
    EXPECT_TRUE(rtl::SameDateTime(TMapper("Europe/Berlin").JsonToProduct(j).createdAt,
                                  EncodeDateTime(2024, 7, 15, 14, 0, 0, 0)));
    // No zone: the machine's.
    EXPECT_TRUE(rtl::SameDateTime(TMapper("").JsonToProduct(j).createdAt,
                                  UtcToLocal(EncodeDateTime(2024, 7, 15, 12, 0, 0, 0), "")));
}

TEST(WmsDatas, ZonaDesconhecidaOuCaminhoRecusado) {
    for (const char* nome : {"Mars/Olympus", "../../etc/passwd", "/etc/localtime"}) {
        SCOPED_TRACE(nome);
        EXPECT_THROW(UtcToLocal(0, nome), core::EArgumentoInvalido);
        // The braces matter: the statement TMapper(nome); would declare a variable called nome
        // instead of building a mapper from the zone name.
        EXPECT_THROW(TMapper{nome}, core::EArgumentoInvalido);
        auto config = core::TConfiguration::Create();
        config->SetString("server.end_point", "http://127.0.0.1:1");
        config->SetString("server.api_key", "k");
        EXPECT_THROW(TWmsClient(config, nome), core::EArgumentoInvalido);
    }
}

}  // namespace
}  // namespace wms
