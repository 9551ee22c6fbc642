/*
 * Drives a product thumbnail frame against an in-memory photo service that records requests and
 * answers before the call returns, so results can be checked at once without waiting. The service
 * is registered globally before a frame is built, and the frame then loads or clears photos
 * through it. A station setting written to a temporary configuration decides between a single
 * preview and four slots, so a test that changes it does so before creating its frame. Failures
 * are injected through the service and observed as alert text.
 */
#include "forms/frProductThumbnailsView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../brevanto/ConfigTeste.h"
#include "brevanto/uLocalConfig.h"
#include "support/ui/QtTestApp.h"

namespace {

// Encodes a real picture in memory, so the frame receives decodable bytes and the tests need no
// image file.
std::string Jpeg() {
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes.toStdString();
}

// A photo service that answers at once: `fotos` pictures, or the failure asked.
struct Servico : brevanto::IProductImagesProviderFactory {
    int fotos = 0;
    int falha = 0;                     // 1: server unreachable, 2: other error
    std::vector<std::string> pedidos;  // "<id>:<first only>:<server>"
    std::vector<std::string> limpos;

    // Holds a reference to the service and must not outlive it. Both handlers have to be set
    // before Carregar, which calls them without checking.
    struct Provider : brevanto::IProductImagesProvider {
        Servico& s;
        bool servidor;
        TOnImagem img;
        TOnErro erro;
        Provider(Servico& sv, bool srv) : s(sv), servidor(srv) {}
        void SetOnImagem(TOnImagem h) override { img = std::move(h); }
        void SetOnErro(TOnErro h) override { erro = std::move(h); }
        void Carregar(const std::string& id, bool primeira) override {
            // Recorded before the failure is considered, so failed requests are logged too. Asking
            // for all pictures of "abc" with the server enabled gives "abc:0:1".
            s.pedidos.push_back(id + ":" + (primeira ? "1" : "0") + ":" + (servidor ? "1" : "0"));
            // A failure goes to the error handler and ends the load, so no picture follows it.
            if (s.falha == 1) return erro(*this, brevanto::EServidorFotosInacessivel("connect timeout"));
            if (s.falha == 2) return erro(*this, std::runtime_error("resposta inválida"));
            // The first-only request is capped at one but stays at zero when there are no
            // pictures. Pictures are numbered from 1.
            const int n = primeira ? std::min(1, s.fotos) : s.fotos;
            for (int i = 1; i <= n; ++i) img(*this, {i, Jpeg()});
        }
    };
    std::unique_ptr<brevanto::IProductImagesProvider> CriarProvider(bool, bool usarServidor) override {
        return std::make_unique<Provider>(*this, usarServidor);
    }
    void LimparCacheProduto(const std::string& id) override { limpos.push_back(id); }
};

class ThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        servico = std::make_shared<Servico>();
        brevanto::RegistrarProductImagesProviderFactory(servico);
        Estacao(1);
    }
    void TearDown() override {
        // The registry is global, so the factory is taken out to keep this test's service from
        // reaching later ones.
        brevanto::RegistrarProductImagesProviderFactory(nullptr);
        brevanto::LiberarLocalConfig();
    }
    // Writes the station setting the frame depends on: 1 gives the four slots, 0 the single
    // preview.
    void Estacao(int tipo) {
        brevanto::teste::UsarConfigLocal(
            pasta, "[Miscelaneas]\nTipoPreVisualizacaoImagensProduto=" + std::to_string(tipo) + "\n");
    }
    // The code is the same for every product; only the photo id varies, because that is what
    // decides whether the service is asked.
    brevanto::TProductImageData Produto(const std::string& id) {
        brevanto::TProductImageData d;
        d.codigo = "000001";
        d.productId = id;
        return d;
    }
    std::shared_ptr<Servico> servico;
    brevanto::teste::PastaTemp pasta;
};

TEST_F(ThumbnailsTest, SevenPhotosFillFourSlotsAndEachArrivalIsReported) {
    forms::TfmeProductThumbnailsView f(brevanto::LocalConfig());
    ASSERT_FALSE(f.PreVisualizacaoUnica());
    int chegadas = 0;
    f.SetOnFotosCarregadas([&](forms::TfmeProductThumbnailsView&) { ++chegadas; });
    servico->fotos = 7;
    f.CarregarFotos(Produto("abc"), true);
    EXPECT_EQ(servico->pedidos, (std::vector<std::string>{"abc:0:1"}));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(f.TemFoto(i)) << i;
    // All seven arrivals are reported although only four slots exist, so the count of
    // notifications is not the count of visible photos.
    EXPECT_EQ(chegadas, 7);
    f.Limpar();
    EXPECT_FALSE(f.TemFoto(1));
}

TEST_F(ThumbnailsTest, SinglePreviewAsksOnlyTheFirstPicture) {
    Estacao(0);
    forms::TfmeProductThumbnailsView f(brevanto::LocalConfig());
    ASSERT_TRUE(f.PreVisualizacaoUnica());
    EXPECT_EQ(f.imgThumbnail[0]->width(), 165);
    servico->fotos = 3;
    f.CarregarFotos(Produto("abc"), false);
    // Three pictures are available, yet the request itself is limited to the first, so the others
    // are not fetched and then thrown away.
    EXPECT_EQ(servico->pedidos, (std::vector<std::string>{"abc:1:0"}));
    EXPECT_TRUE(f.TemFoto(1));
    EXPECT_FALSE(f.TemFoto(2));
}

TEST_F(ThumbnailsTest, NoPhotoServerIdLeavesTheSlotsAndTheCacheAlone) {
    forms::TfmeProductThumbnailsView f(brevanto::LocalConfig());
    // An id made of spaces counts as missing, just like the empty one below. Neither reaches the
    // service, and the attempt to clear the cache leaves an alert instead.
    f.CarregarFotos(Produto("  "), true);
    EXPECT_TRUE(servico->pedidos.empty());
    f.LimparCache(Produto(""), true);
    EXPECT_TRUE(servico->limpos.empty());
    EXPECT_EQ(f.UltimoAlerta(), "Não existem fotos em cache vinculadas ao produto");
}

TEST_F(ThumbnailsTest, FailuresShowTheAlertAndLeaveTheUnavailablePicture) {
    forms::TfmeProductThumbnailsView f(brevanto::LocalConfig());
    // An unreachable server has a fixed message of its own, while any other error has its text
    // appended after a line break.
    servico->falha = 1;
    f.CarregarFotos(Produto("abc"), true);
    EXPECT_EQ(f.UltimoAlerta(),
              "Não foi possível contatar o servidor de fotos. Este provavelmente está fora do ar ou inacessível");
    EXPECT_FALSE(f.TemFoto(1));
    servico->falha = 2;
    f.CarregarFotos(Produto("abc"), true);
    EXPECT_EQ(f.UltimoAlerta(), "Ocorreu um erro consultando a foto\r\nresposta inválida");
}

// In a modal dialog (the product search), the alert takes the click on
// "Fechar" and hides.
TEST_F(ThumbnailsTest, TheAlertOfAFrameInAModalDialogCanBeClosed) {
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    // Allocated on the heap because the dialog is its parent and deletes it.
    auto* f = new forms::TfmeProductThumbnailsView(brevanto::LocalConfig(), &modal);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    servico->falha = 2;
    // The alert this frame shows (earlier tests may have left theirs open).
    const QWidgetList antes = QApplication::topLevelWidgets();
    f->CarregarFotos(Produto("abc"), true);
    QFrame* alerta = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "alertaFotos" && w->isVisible() && !antes.contains(w)) alerta = qobject_cast<QFrame*>(w);
    ASSERT_NE(alerta, nullptr);
    // The click below is aimed at the native window, so the alert has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alerta));
    auto* fechar = alerta->findChild<QPushButton*>();
    ASSERT_NE(fechar, nullptr);
    // Through the window system, where a window blocked by the modal one takes no click.
    QTest::mouseClick(alerta->windowHandle(), Qt::LeftButton, {}, fechar->mapTo(alerta, fechar->rect().center()));
    EXPECT_FALSE(alerta->isVisible());
    modal.close();
}

TEST_F(ThumbnailsTest, ClearingTheCacheLoadsAgainAndAClickNamesTheSlot) {
    forms::TfmeProductThumbnailsView f(brevanto::LocalConfig());
    servico->fotos = 2;
    // Clearing with an id drops the cached photos and then loads them again, which is why slot 2
    // is filled without a separate load.
    f.LimparCache(Produto("abc"), true);
    EXPECT_EQ(servico->limpos, (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(f.TemFoto(2));
    int clicada = 0;
    f.OnClicarFoto = [&](int slot) { clicada = slot; };
    // The array counts from 0 and the reported slot from 1, so index 2 arrives as 3. With two
    // photos loaded this slot is empty, and it still reports the click.
    QTest::mouseClick(f.imgThumbnail[2], Qt::LeftButton);
    EXPECT_EQ(clicada, 3);
}

}  // namespace
