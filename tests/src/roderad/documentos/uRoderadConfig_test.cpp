/*
 * Tests the footer pictures a company keeps for its document types, first through the rules object
 * and then through the dialog that works on the same storage. A picture file goes in by
 * GravarImagemRodape and comes back through Lido, as bytes or as the text "<nenhuma>" when the
 * column is empty, while direct queries look at the rows left behind. The tests that count rows
 * need RODERAD_CONFIG to be empty when they start. Refused input has to leave the table as it was.
 */
#include "roderad/documentos/uRoderadConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RoderadConfigTeste.h"
#include "ov_api/uExceptions.h"
#include "roderad/documentos/fmRoderadConfig.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

namespace roderad {
namespace {

using test::RoderadConfigTest;

TEST_F(RoderadConfigTest, ColumnByDocumentType) {
    EXPECT_EQ(TRoderadConfig::CampoImagemRodape("V"), "imagem_rodape_dav");
    EXPECT_EQ(TRoderadConfig::CampoImagemRodape("P"), "imagem_rodape_pv");
    EXPECT_EQ(TRoderadConfig::CampoImagemRodape("O"), "imagem_rodape_orca");
    // "O" and "S" share one column, so a picture stored for one kind is also what the other reads.
    EXPECT_EQ(TRoderadConfig::CampoImagemRodape("S"), "imagem_rodape_orca");
    // The match is exact: a lower-case letter, an empty type or a text that merely starts with a
    // column name has to be refused, because the answer is used as a column name.
    for (const char* t : {"T", "", "v", "imagem_rodape_dav = null, acodemp"}) {
        SCOPED_TRACE(t);
        try {
            TRoderadConfig::CampoImagemRodape(t);
            ADD_FAILURE() << "aceitou";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(),
                         "Não é possível determinar o campo de imagem para o rodapé. Tipo de documento "
                         "inválido ou sem suporte.");
        }
    }
}

TEST_F(RoderadConfigTest, PicturesAreStoredAsBmpPerKindAndClearedApart) {
    EXPECT_EQ(Lido("V"), "<nenhuma>");
    Regras().GravarImagemRodape(Arquivo("a.png", test::Imagem(30, 10, "PNG")), "V");
    Regras().GravarImagemRodape(Arquivo("b.jpg", test::Imagem(20, 8, "JPEG")), "P");
    Regras().GravarImagemRodape(Arquivo("c.bmp", test::Imagem(12, 6, "BMP")), "O");
    // Nothing was stored under "S"; it has to show the picture written for "O".
    for (const char* t : {"V", "P", "O", "S"}) {
        SCOPED_TRACE(t);
        const std::string bmp = Lido(t);
        // A BMP file starts with "BM", so this shows that the PNG and JPEG input was converted
        // before it was stored.
        ASSERT_EQ(bmp.substr(0, 2), "BM");
        QImage img;
        ASSERT_TRUE(img.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size())));
    }
    QImage v;
    const std::string bmpV = Lido("V");
    v.loadFromData(reinterpret_cast<const uchar*>(bmpV.data()), static_cast<int>(bmpV.size()));
    EXPECT_EQ(v.size(), QSize(30, 10));

    Regras().LimparImagemRodape("V");
    EXPECT_EQ(Lido("V"), "<nenhuma>");
    EXPECT_NE(Lido("P"), "<nenhuma>");
    EXPECT_NE(Lido("O"), "<nenhuma>");
    // Three pictures and one clearing still make one row: the kinds are columns of the company's
    // row, and clearing empties a column without deleting the row.
    EXPECT_EQ(ValorFora("select count(*) from RODERAD_CONFIG").AsInteger(), 1);
}

TEST_F(RoderadConfigTest, ClearingACompanyWithoutARowAddsNone) {
    Regras().LimparImagemRodape("P");
    EXPECT_EQ(ValorFora("select count(*) from RODERAD_CONFIG").AsInteger(), 0);
}

TEST_F(RoderadConfigTest, MissingFileAndNonPictureStoreNothing) {
    try {
        Regras().GravarImagemRodape("/nao/existe.png", "V");
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "O arquivo informado não foi localizado: /nao/existe.png. Verifique e tente novamente");
    }
    // The .png name does not help here: the content has to decode as a picture.
    EXPECT_THROW(Regras().GravarImagemRodape(Arquivo("texto.png", "isto não é uma imagem"), "V"),
                 core::EValidationError);
    EXPECT_EQ(ValorFora("select count(*) from RODERAD_CONFIG").AsInteger(), 0);
}

// Pictures belong to the company the surroundings name, in the database they
// give; surroundings without a database touch nothing.
TEST_F(RoderadConfigTest, PicturesFollowTheCompanyAndDatabaseGiven) {
    TAmbienteRoderadConfig outra = TAmbienteRoderadConfig::Padrao(teste::ContextoDoTeste());
    // The test proves nothing unless the default company differs from the "02" set next.
    ASSERT_EQ(outra.empresa, "01");
    outra.empresa = "02";
    const TRoderadConfig regrasOutra(outra);
    regrasOutra.GravarImagemRodape(Arquivo("a.png", test::Imagem(30, 10, "PNG")), "V");
    EXPECT_EQ(Lido("V"), "<nenhuma>") << "the current company has no picture of its own";
    EXPECT_EQ(Lido("V", regrasOutra).substr(0, 2), "BM");
    EXPECT_EQ(ValorFora("select acodemp from RODERAD_CONFIG").AsString(), "02");

    // Default surroundings carry no database, so both calls have to refuse before they reach any
    // table.
    const TRoderadConfig semBanco{TAmbienteRoderadConfig{}};
    std::string bmp;
    EXPECT_THROW(semBanco.LerImagemRodape("V", bmp), core::EOperacaoInvalida);
    EXPECT_THROW(semBanco.LimparImagemRodape("V"), core::EOperacaoInvalida);
    EXPECT_EQ(ValorFora("select count(*) from RODERAD_CONFIG").AsInteger(), 1);
}

// The picture filter lists, in Portuguese, only the formats a footer picture
// is read from.
TEST(RoderadConfigFiltro, OnlyTheAcceptedFormats) {
    // The filter alternates a description and its patterns, split by '|', so the number of parts
    // is even and the patterns stand at the odd indexes.
    const QString filtro = QString::fromUtf8(TfrmRoderadConfig::kFiltro);
    const QStringList partes = filtro.split('|');
    ASSERT_EQ(partes.size() % 2, 0);
    EXPECT_EQ(partes[0], "Todas as imagens aceitas");
    EXPECT_EQ(partes[1], "*.png;*.jpg;*.jpeg;*.bmp");
    for (int i = 1; i < partes.size(); i += 2)
        for (const QString& padrao : partes[i].split(';'))
            EXPECT_TRUE(QStringList({"*.png", "*.jpg", "*.jpeg", "*.bmp"}).contains(padrao)) << padrao.toStdString();
    for (const char* ingles : {"All", "Image File", "gif", "wmf"}) EXPECT_FALSE(filtro.contains(ingles)) << ingles;
}

TEST_F(RoderadConfigTest, DialogShowsSizesLoadsAndClearsAtOnce) {
    // Stored before the dialog exists, so only the dialog's own loading can put it in imgPreVenda.
    Regras().GravarImagemRodape(Arquivo("p.png", test::Imagem(40, 12)), "P");
    std::string escolhido;
    // Takes the place of the file chooser. It holds escolhido by reference, so each later
    // assignment decides what the next Carregar receives.
    const auto escolher = [&](QWidget*, const std::string& filtro) {
        EXPECT_EQ(filtro, TfrmRoderadConfig::kFiltro);
        return escolhido;
    };
    {
        TfrmRoderadConfig dlg(TAmbienteRoderadConfig::Padrao(teste::ContextoDoTeste()), escolher);
        EXPECT_EQ(dlg.windowTitle(), "Configurações");
        EXPECT_EQ(dlg.lblDAV->text().toStdString(),
                  "DAV (Dimensões recomendadas da imagem: Altura: 60 px X Largura 1048 px)");
        EXPECT_FALSE(dlg.imgPreVenda->pixmap().isNull());
        EXPECT_TRUE(dlg.imgDAV->pixmap().isNull());

        escolhido = Arquivo("novo.png", test::Imagem(50, 20));
        // Listed before the load, so a temporary BMP left behind would show as a difference.
        const auto antes = QDir(QDir::tempPath()).entryList({"rodape*.bmp"});
        dlg.Carregar("V");
        EXPECT_EQ(QDir(QDir::tempPath()).entryList({"rodape*.bmp"}), antes);
        EXPECT_EQ(dlg.imgDAV->pixmap().size(), QSize(50, 20));
        EXPECT_EQ(Lido("V").substr(0, 2), "BM");

        escolhido.clear();  // cancelled: nothing changes
        dlg.Carregar("O");
        EXPECT_EQ(Lido("O"), "<nenhuma>");

        escolhido = Arquivo("ruim.png", "nada");
        try {
            dlg.Carregar("O");
            ADD_FAILURE();
        } catch (const core::EValidationError& e) {
            // rfind with position 0 compares only the start of the message; the cause that follows
            // it is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar carregar a imagem. Erro: ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(Lido("O"), "<nenhuma>");

        dlg.Limpar("P");
        EXPECT_TRUE(dlg.imgPreVenda->pixmap().isNull());
        EXPECT_EQ(Lido("P"), "<nenhuma>");
        EXPECT_NE(Lido("V"), "<nenhuma>");
        // The picture of the dialog is saved only when the variable names a folder; the test's
        // result does not depend on it.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            dlg.grab().save(capturas + "/frmRoderadConfig.png");
    }
}

}  // namespace
}  // namespace roderad
