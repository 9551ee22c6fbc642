// The product's full-size photo window.
#include "forms/fmDlgProductImageView.h"
#include "../brevanto/ConexaoTeste.h"
#include "brevanto/uProductImagesIntf.h"
#include "ov_api/uExceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using brevanto::teste::ConexaoTest;
using forms::TfrmDlgProductImageView;

std::string Jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes into the byte array through this pointer, so the array is declared first
    // and outlives it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    // The conversion goes by length, so zero bytes inside the JPEG data are kept.
    return bytes.toStdString();
}

// Full-size photos answered at once, in the order and sizes given.
struct Fotos : brevanto::IProductImagesProviderFactory {
    // Photo numbers count from 1. A test fills this before opening the window, because it is read
    // while the photos are being loaded; left empty, no photo arrives.
    std::vector<std::pair<int, QSize>> chegam;  // index, size
    std::vector<std::string> pedidos;           // "<id>:<thumbnails>:<server>"
    // One provider serves one request for photos, but its log lives in the factory, so it can
    // still be read after the window and its provider are gone. The provider holds a plain
    // reference, so the factory has to outlive it.
    struct Provider : brevanto::IProductImagesProvider {
        Fotos& f;
        bool thumbs, servidor;
        TOnImagem img;
        TOnErro erro;
        Provider(Fotos& fo, bool t, bool s) : f(fo), thumbs(t), servidor(s) {}
        void SetOnImagem(TOnImagem h) override { img = std::move(h); }
        void SetOnErro(TOnErro h) override { erro = std::move(h); }
        // Logs the request, then delivers each photo through the handler before returning, so
        // there is nothing to wait for in the tests. The image handler must be set before this
        // call whenever photos are due. The error handler is stored but not called, so a failing
        // load is not simulated here.
        void Carregar(const std::string& id, bool) override {
            f.pedidos.push_back(id + ":" + (thumbs ? "1" : "0") + ":" + (servidor ? "1" : "0"));
            for (const auto& [n, tam] : f.chegam) img(*this, {n, Jpeg(tam.width(), tam.height())});
        }
    };
    std::unique_ptr<brevanto::IProductImagesProvider> CriarProvider(bool thumbnails, bool usarServidor) override {
        return std::make_unique<Provider>(*this, thumbnails, usarServidor);
    }
    void LimparCacheProduto(const std::string&) override {}
};

// The product rows are inserted once for the suite, so an id stored by one test is still there for
// the next. The fake server's memory and the logs belong to the fixture and start empty each time.
// This is why the tests that store ids work on different products.
class ProductImageViewTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        ConexaoTest::SetUpTestSuite();
        // The numeric ID comes from the code, so '000003' gets ID 3. Just the first product is
        // linked afterwards; the others begin with no PRODUCT_ID.
        for (const char* cod : {"000001", "000002", "000003", "000004"})
            ExecutarFora(std::string("insert into PRODUTOS (ID, ACODPRODUTO, ACODEMPRESA, ADESCRICAO) values (") +
                         std::to_string(std::stoi(cod)) + ", '" + cod + "', '01', 'PRODUTO " + cod + "')");
        ExecutarFora("update PRODUTOS set PRODUCT_ID = 'p-1' where ACODPRODUTO = '000001'");
    }

protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        fotos = std::make_shared<Fotos>();
        // The same object is registered and kept in the fixture, so a test can still choose the
        // photos or clear the log after this point.
        brevanto::RegistrarProductImagesProviderFactory(fotos);
        endPoint = "https://fotos.exemplo";
        brevanto::TServidorProdutosFotos s;
        // Stands in for the lookup on the server. The question is logged before the failure is
        // thrown, so an unreachable server still leaves an entry. A value that is not known gives
        // no id, which leads the viewer to create the product.
        s.obterProductId = [this](int tipo, const std::string& valor) -> std::optional<std::string> {
            perguntas.push_back(std::to_string(tipo) + ":" + valor);
            if (inacessivel) throw brevanto::EServidorFotosInacessivel("connect timeout");
            auto it = conhecidos.find(valor);
            if (it == conhecidos.end()) return std::nullopt;
            return it->second;
        };
        s.criarProduto = [this](const brevanto::TProductImageData& d) {
            criados.push_back(d.codigo + "|" + d.descricao + "|" + d.referencia + "|" + d.codigoBarras);
            // The new product is also remembered as known, so a later lookup by the same code
            // finds it instead of creating it twice.
            conhecidos[d.codigo] = "novo-" + d.codigo;
            return "novo-" + d.codigo;
        };
        brevanto::RegistrarServidorProdutosFotos(s);
    }
    void TearDown() override {
        brevanto::RegistrarProductImagesProviderFactory(nullptr);
        // The two callbacks hold a pointer to this fixture, so they must be unregistered before it
        // is destroyed.
        brevanto::RegistrarServidorProdutosFotos({});
    }
    // Leaving out the id gives a caller's record that is not linked, whatever the database row
    // holds. The identifier kind is not set here, and its default makes the viewer ask by code,
    // logged as "0:000002" for example.
    static brevanto::TProductImageData Produto(const std::string& cod, const std::string& id = "") {
        brevanto::TProductImageData d;
        d.codigo = cod;
        d.descricao = "PRODUTO " + cod;
        d.referencia = "";
        d.codigoBarras = "789" + cod;
        d.preco = 1234.5;
        d.aplicacao = "SERVE NO MOTOR";
        d.productId = id;
        return d;
    }
    // The viewer's surroundings: the photo server of the test and the test's connection.
    forms::TAmbienteProductImageView Ambiente() const {
        // The address is read at each call, so a test can change it between two openings. The
        // connection is lent as a plain pointer and stays owned by its global holder.
        return forms::TAmbienteProductImageView{endPoint, brevanto::Connection.get()};
    }
    // Reads the row itself rather than the window's data, so it proves what was stored. A null id
    // comes back as an empty string.
    static std::string IdArmazenado(const std::string& cod) {
        const rtl::Variant v = ValorFora("select product_id from produtos where acodproduto = '" + cod + "'");
        return v.IsNull() ? std::string() : v.AsString();
    }
    // Opens the viewer through Mostrar; `olhar` sees the window, which is then cancelled.
    bool Abrir(const brevanto::TProductImageData& d, int foto, std::function<void(TfrmDlgProductImageView&)> olhar) {
        // The callback runs while Mostrar is still waiting on the window, so its checks see the
        // live widgets. The cancel click is what lets Mostrar return, here with false. Passing no
        // callback just opens and cancels.
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgProductImageView", [&](QDialog& dlg) {
            auto& v = static_cast<TfrmDlgProductImageView&>(dlg);
            if (olhar) olhar(v);
            v.findChild<QPushButton*>("btnCancel")->click();
        });
        return TfrmDlgProductImageView::Mostrar(Ambiente(), d, foto);
    }

    std::shared_ptr<Fotos> fotos;
    std::string endPoint;
    bool inacessivel = false;
    // Keyed by the value the viewer asks with, which is the product code or the reference,
    // depending on the identifier kind.
    std::map<std::string, std::string> conhecidos;
    // Questions are logged as "<kind>:<value>", creations as
    // "<code>|<description>|<reference>|<barcode>".
    std::vector<std::string> perguntas, criados;
};

}  // namespace

TEST_F(ProductImageViewTest, LinkingFindsOrCreatesTheProductAndStoresItsId) {
    // Already linked: the server is not asked; the window shows the stored id.
    EXPECT_FALSE(Abrir(Produto("000001", "p-1"), 1, [](TfrmDlgProductImageView& v) {
        EXPECT_EQ(v.windowTitle().toStdString(), "Detalhes do Produto");
        EXPECT_EQ(v.lblProductId->text().toStdString(), "Id. do produto: p-1");
        EXPECT_EQ(v.lblCodRefProduto->text().toStdString(), "000001");
        EXPECT_EQ(v.lblCodBarrasProduto->text().toStdString(), "Código de Barras: 789000001");
        EXPECT_EQ(v.lblVrUnitario->text().toStdString(), "R$ 1.234,50");
        EXPECT_EQ(v.lblAplicacaoProduto->text().toStdString(), "SERVE NO MOTOR");
    }));
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(fotos->pedidos, std::vector<std::string>{"p-1:0:1"}) << "full-size photos, server allowed";

    // Known to the server by its code: the id is stored in the row.
    conhecidos["000002"] = "srv-2";
    Abrir(Produto("000002"), 1, [](TfrmDlgProductImageView& v) { EXPECT_EQ(v.Dados().productId, "srv-2"); });
    EXPECT_EQ(perguntas, std::vector<std::string>{"0:000002"});
    EXPECT_EQ(IdArmazenado("000002"), "srv-2");

    // Unknown to the server: created there from the record, the new id stored;
    // the next opening (the caller's record still without id) writes nothing new.
    perguntas.clear();
    Abrir(Produto("000003"), 1, nullptr);
    EXPECT_EQ(criados, std::vector<std::string>{"000003|PRODUTO 000003||789000003"});
    EXPECT_EQ(IdArmazenado("000003"), "novo-000003");
    Abrir(Produto("000003"), 1, [](TfrmDlgProductImageView& v) { EXPECT_EQ(v.Dados().productId, "novo-000003"); });
    // By now both the row and the fake server hold the id, and the questions are not checked here,
    // so the test does not fix which of the two supplied it.
    EXPECT_EQ(criados.size(), 1u);
}

TEST_F(ProductImageViewTest, IdentifierKindsAndServerFailures) {
    ui::test::ScriptedDialogs semJanela;  // a window where none is due fails the test
    // Kind 1 asks by reference, also an empty one.
    auto d = Produto("000004");
    d.codIdentServidorFotos = 1;
    conhecidos[""] = "por-ref";
    Abrir(d, 1, nullptr);
    EXPECT_EQ(perguntas, std::vector<std::string>{"1:"});
    EXPECT_EQ(IdArmazenado("000004"), "por-ref");
    // The first case stored an id in this row. It is cleared so that the next one really starts
    // with nothing stored.
    ExecutarFora("update produtos set product_id = null where acodproduto = '000004'");

    // Any other kind asks nothing: with nothing stored the window opens without
    // id (and asks for no photo); a product already linked cannot take a blank id.
    perguntas.clear();
    fotos->pedidos.clear();
    d.codIdentServidorFotos = 7;
    Abrir(d, 1, [](TfrmDlgProductImageView& v) { EXPECT_EQ(v.lblProductId->text().toStdString(), ""); });
    EXPECT_TRUE(fotos->pedidos.empty());
    // The record carries no id while the row holds "p-1". The viewer must refuse instead of
    // overwriting the link, which the check of the stored id confirms below.
    auto ligado = Produto("000001");
    ligado.codIdentServidorFotos = 7;
    try {
        TfrmDlgProductImageView::Mostrar(Ambiente(), ligado, 1);
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE() << "no exception";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "Não foi possível vincular o ProductId do servidor de fotos ao produto. ProductId não informado");
    }
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(IdArmazenado("000001"), "p-1");

    // The server out of reach: the message, and no window.
    d.codIdentServidorFotos = 0;
    // Stays set for the rest of the test. The lookup fails with its own text, and the caller must
    // see the viewer's message instead.
    inacessivel = true;
    try {
        TfrmDlgProductImageView::Mostrar(Ambiente(), d, 1);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Não foi possível contatar o servidor de fotos. Este provavelmente está fora do ar ou "
                     "inacessível");
    }
    EXPECT_EQ(IdArmazenado("000004"), "");

    // No photo server configured: the alert, and the window opens with what the cache holds.
    endPoint = "  ";
    // The failed lookup above was logged too, so the log is cleared before checking that nothing
    // is asked.
    perguntas.clear();
    fotos->pedidos.clear();
    Abrir(Produto("000001", "p-1"), 1, nullptr);
    EXPECT_EQ(TfrmDlgProductImageView::UltimoAlerta(), "Servidor de fotos não informado");
    // Said in the log and the status area, never in a window over the dialogs.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "alertaDesktop" && w->isVisible());
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(fotos->pedidos, std::vector<std::string>{"p-1:0:0"}) << "the cache only";
}

// The window opens on photo 3 of a set with gaps. Photos 4, 5 and 7 never arrive, so choosing 5 or
// 7 must leave the current photo in place.
TEST_F(ProductImageViewTest, PhotosAreShownLargeByClickOrDigitOnlyOnceArrived) {
    fotos->chegam = {{1, QSize(50, 40)}, {2, QSize(60, 40)}, {3, QSize(1200, 900)}, {6, QSize(400, 300)}};
    Abrir(Produto("000001", "p-1"), 3, [](TfrmDlgProductImageView& v) {
        EXPECT_EQ(v.FotoMostrada(), 3) << "the photo asked first, though 1 and 2 came before it";
        for (int n = 1; n <= 7; ++n) EXPECT_EQ(v.Carregada(n), n == 1 || n == 2 || n == 3 || n == 6) << n;
        // The frames count from 0 and the photos from 1, so frame 2 belongs to photo 3. The photo
        // being shown has the thicker pen; photo 1 keeps the thin one.
        EXPECT_EQ(v.shpThumbnail[2]->property("larguraCaneta").toInt(), 2);
        EXPECT_EQ(v.shpThumbnail[2]->property("corCaneta").toUInt(), 0x455676u);
        EXPECT_EQ(v.shpThumbnail[0]->property("larguraCaneta").toInt(), 1);
        EXPECT_EQ(v.shpThumbnail[0]->property("corCaneta").toUInt(), 0x7488ADu);

        QTest::keyClick(&v, Qt::Key_5);
        EXPECT_EQ(v.FotoMostrada(), 3) << "photo 5 never arrived";
        QTest::keyClick(&v, Qt::Key_2, Qt::ShiftModifier);
        EXPECT_EQ(v.FotoMostrada(), 3) << "a digit with a modifier is no choice";
        // Keypad digits arrive with a modifier of their own, so this one has to be let through
        // although Shift is refused.
        QTest::keyClick(&v, Qt::Key_6, Qt::KeypadModifier);
        EXPECT_EQ(v.FotoMostrada(), 6) << "the keypad digit";
        QTest::mouseClick(v.imgThumbnail[1], Qt::LeftButton);
        EXPECT_EQ(v.FotoMostrada(), 2);
        QTest::mouseClick(v.imgThumbnail[6], Qt::LeftButton);
        EXPECT_EQ(v.FotoMostrada(), 2) << "slot 7 is empty";
    });
}

TEST_F(ProductImageViewTest, ZoomOnlyForPhotosLargerThanTheView) {
    // One photo on each side of the limit: 400 by 300 fits the view and gives the alert, 1200 by
    // 900 is larger and can be zoomed.
    fotos->chegam = {{1, QSize(400, 300)}, {2, QSize(1200, 900)}};
    Abrir(Produto("000001", "p-1"), 1, [](TfrmDlgProductImageView& v) {
        QTest::mouseClick(v.lblImgFull, Qt::LeftButton, {}, QPoint(250, 250));
        EXPECT_FALSE(v.Zoom());
        EXPECT_EQ(TfrmDlgProductImageView::UltimoAlerta(), "Zoom indisponível, a imagem já está no seu tamanho máximo");

        v.MostrarFoto(2);
        QTest::mouseClick(v.lblImgFull, Qt::LeftButton, {}, QPoint(250, 250));
        EXPECT_TRUE(v.Zoom());
        // While zoomed, the enlarged part is shown and the application text and its title are
        // hidden; both checks are reversed once the zoom ends.
        EXPECT_FALSE(v.lblAplicacaoProduto->isVisible());
        EXPECT_FALSE(v.lblTituloAplicacao->isVisible());
        EXPECT_TRUE(v.imgFullZoom->isVisible());
        QTest::mouseMove(v.lblImgFull, QPoint(300, 200));
        // Leaving the photo ends the zoom. The event is sent directly and handled before the call
        // returns, so the checks can follow at once, wherever the real pointer is.
        QEvent saida(QEvent::Leave);
        QCoreApplication::sendEvent(v.lblImgFull, &saida);
        EXPECT_FALSE(v.Zoom());
        EXPECT_TRUE(v.lblAplicacaoProduto->isVisible());
        EXPECT_FALSE(v.imgFullZoom->isVisible());
        // Saves a picture of the window when this environment variable names a folder; otherwise
        // nothing is written.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            v.grab().save(capturas + "/TfrmDlgProductImageView.png");
    });
}

// An alert shown while a modal window is open (the product search, when its
// photo viewer says the photo server is not set) takes the click on
// "Fechar" and closes.
TEST_F(ProductImageViewTest, AnAlertShownOverAModalWindowCanBeClosed) {
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    // Shown without its own event loop, so the test goes on while the dialog blocks the other
    // windows.
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    // The alert this call shows (earlier tests may have left theirs open).
    const QWidgetList antes = QApplication::topLevelWidgets();
    forms::MostrarAlertaDesktop("Detalhes do produto", "Servidor de fotos não informado");
    // A guarded pointer turns null when the alert is deleted, so it can still be tested after the
    // click.
    QPointer<QFrame> alerta;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "alertaDesktop" && w->isVisible() && !antes.contains(w))
            alerta = qobject_cast<QFrame*>(w);
    ASSERT_TRUE(alerta);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alerta.data()));
    auto* fechar = alerta->findChild<QPushButton*>();
    ASSERT_NE(fechar, nullptr);
    // Through the window system, where a window blocked by the modal one takes no click.
    QTest::mouseClick(alerta->windowHandle(), Qt::LeftButton, {},
                      fechar->mapTo(alerta.data(), fechar->rect().center()));
    // A widget released with deleteLater is destroyed when this event is handled, so it is forced
    // here. The check below then accepts an alert that is either gone or merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!alerta || !alerta->isVisible()) << "the alert is still open";
    modal.close();
}
