// The program's start, run in this process through its main routine on a demo
// database (RODERAD_BENCH_SCALE, default 1; the product count is printed):
//   start to logon shown   from calling the main routine (application object,
//                          services, settings, theme, splash, start-up
//                          sequence) until the logon dialog is on screen;
//   logon Ok to main window  from pressing Ok with a demo user's password
//                          until the main window is shown and painted.
// Beside each, its floor measured in the same run: the same work done bare.
//   start:  an application object, the station settings read from the same
//           file (QSettings), the theme read as the program reads it (an
//           attachment of its own through the Firebird OO API, the one row
//           read, detached), a splash window shown, the start-up's attachment
//           and statements (the same texts with literal values, every row
//           fetched) with the splash's status line rewritten at the same seven
//           steps and its version line once, as the program's is, the splash
//           closed, then the logon window the program shows, in plain Qt:
//           frameless 380 x 498 in bold type, the title band (vertical
//           gradient, title in 20-pixel Tahoma), the user's picture (the stock
//           no-photo picture drawn as the program draws it, 150 x 150, in a
//           round mask), the operator code with its search button (the icon
//           theme's search icon tinted blue, and grey for the disabled state,
//           as the program's), the user's name, the password (its grey hint),
//           the two password links (hidden on this version), the program's
//           name and the support text, Ok and Cancel;
//   logon:  the user's row and groups, the rights query once, the session row
//           updated and committed, the password checked against the stored
//           PBKDF2 hash with OpenSSL, the main window's statements, then a plain
//           main window with as many menus, menu entries, tool buttons and
//           status panels as the program's, shown maximized and painted.
// Medians of 11 starts of each, the floor's going first every other round;
// targets 1 s and 300 ms. The process launch itself (loading the executable
// and its libraries) is not inside the figure.
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "dbcreate/DemoData.h"
#include "ov_api/uUtils.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "app/uPrograma.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QSettings>
#include <QSplashScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "roderad/principal/fmMain.h"
#include "ui/DialogService.h"

namespace {

int Escala() {
    const char* e = std::getenv("RODERAD_BENCH_SCALE");
    return e && std::atoi(e) > 0 ? std::atoi(e) : 1;
}

// Plays the logon: notes when it is on screen, types the demo user and presses Ok.
class TDialogos final : public ui::IDialogService {
public:
    benchsupport::Clock::time_point logonMostrado, okPressionado, logonAceito;
    int ShowMessageBox(const ui::MessageBoxRequest& r) override {
        std::fprintf(stderr, "unexpected box: %s\n", r.text.c_str());
        return ui::mrOk;
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest&) override { return {}; }
    int ExecDialog(QDialog& dialog) override {
        auto* logon = dynamic_cast<forms::TfrmDlgLogon*>(&dialog);
        if (!logon) return ui::mrCancel;
        dialog.show();
        QCoreApplication::processEvents();
        logonMostrado = benchsupport::Clock::now();
        logon->edtCodigo->setFocus();
        logon->edtCodigo->SetText("1");
        logon->edtSenha->setFocus();
        logon->edtSenha->setText("1234");
        okPressionado = benchsupport::Clock::now();
        logon->btnOk->Click();
        logonAceito = benchsupport::Clock::now();
        return dialog.result() == QDialog::Accepted ? ui::mrOk : dialog.result();
    }
};

// Prepares and runs a statement in tra; a select is fetched to its end, each
// row handed to linha when given.
void Rodar(benchsupport::BareConnection& b, Firebird::ITransaction* tra, const std::string& sql,
           const std::function<void(Firebird::IMessageMetadata*, const unsigned char*)>& linha = {}) {
    using namespace Firebird;
    IStatement* stmt =
        b.att->prepare(&b.st, tra, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    if (stmt->getType(&b.st) == isc_info_sql_stmt_select || stmt->getType(&b.st) == isc_info_sql_stmt_select_for_upd) {
        IMessageMetadata* meta = stmt->getOutputMetadata(&b.st);
        std::vector<unsigned char> buf(meta->getMessageLength(&b.st));
        IResultSet* rs = stmt->openCursor(&b.st, tra, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&b.st, buf.data()) == IStatus::RESULT_OK)
            if (linha) linha(meta, buf.data());
        rs->close(&b.st);
        meta->release();
    } else {
        stmt->execute(&b.st, tra, nullptr, nullptr, nullptr, nullptr);
    }
    stmt->free(&b.st);
}

// What the program's main window holds, counted on its first start.
struct TamanhoPrincipal {
    int menus = 0, entradas = 0, botoes = 0, paineis = 0;
};

// The logon window's title band: a vertical gradient.
class FaixaTitulo final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradiente(0, 0, 0, height());
        gradiente.setColorAt(0, QColor(43, 57, 53));
        gradiente.setColorAt(1, QColor(34, 45, 36));
        p.fillRect(rect(), gradiente);
    }
};

// The stock picture of a user without photo, drawn as the program draws it.
QImage SemFoto() {
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 150, 150), QColor(232, 232, 232));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(165, 165, 165));
    p.drawEllipse(QRectF(50, 22, 50, 56));
    QPainterPath ombros;
    ombros.moveTo(18, 150);
    ombros.cubicTo(18, 100, 50, 86, 75, 86);
    ombros.cubicTo(100, 86, 132, 100, 132, 150);
    ombros.closeSubpath();
    p.drawPath(ombros);
    return image;
}

// The icon theme's search icon (a one-colour icon: its shape is in the alpha
// channel) tinted, with the given opacity.
QImage Tingido(const QImage& icone, QColor cor, double opacidade) {
    QImage out = icone.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            linha[x] = qRgba(cor.red(), cor.green(), cor.blue(), static_cast<int>(qAlpha(linha[x]) * opacidade));
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon IconeBusca() {
    QImage icone(QStringLiteral("/usr/share/icons/Adwaita/16x16/actions/edit-find-symbolic.symbolic.png"));
    QIcon resultado;
    if (icone.isNull()) return resultado;
    resultado.addPixmap(QPixmap::fromImage(Tingido(icone, QColor(0x1f, 0x5f, 0xa8), 1.0)), QIcon::Normal);
    resultado.addPixmap(QPixmap::fromImage(Tingido(icone, QColor(150, 150, 150), 0.75)), QIcon::Disabled);
    return resultado;
}

// The start done bare, up to its logon dialog on screen; returns the moment it shows.
struct InicioNu {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<benchsupport::BareConnection> b;
    Firebird::ITransaction* padrao = nullptr;
    std::int32_t sessao = 0;
    std::unique_ptr<QDialog> logon;
    std::unique_ptr<QMainWindow> principal;

    void Iniciar(int& argc, char** argv, const std::string& ini) {
        app = std::make_unique<QApplication>(argc, argv);
        QSettings config(QString::fromStdString(ini), QSettings::IniFormat);
        const std::string banco = config.value("Data Location/brevanto").toString().toStdString();
        (void)config.value("Data Location/servername").toString();
        (void)config.value("Estacao/ID").toInt();
        {
            // The theme, on an attachment of its own that ends before the start-up connects.
            benchsupport::BareConnection tema("localhost:" + banco);
            Firebird::ITransaction* tx = tema.Start();
            Rodar(tema, tx, "select tema_sistema from tabparam");
            tx->commit(&tema.st);
            tema.Detach();
        }
        QPixmap figura(400, 250);
        figura.fill(Qt::white);
        auto splash = std::make_unique<QSplashScreen>(figura);
        splash->show();
        splash->showMessage(QStringLiteral("Roderad"));
        QCoreApplication::processEvents();
        const auto estado = [&](const char* texto) { splash->showMessage(QString::fromUtf8(texto)); };
        estado("Conectando ao Banco de Dados... Aguarde.");
        b = std::make_unique<benchsupport::BareConnection>("localhost:" + banco);
        padrao = b->Start();
        Firebird::ITransaction* s = b->Start();
        Rodar(*b, s, "select gen_id(gen_mon_attachments_id, 1) from rdb$database",
              [&](Firebird::IMessageMetadata* m, const unsigned char* l) {
                  std::int64_t v = 0;
                  std::memcpy(&v, l + m->getOffset(&b->st, 0), 8);
                  sessao = static_cast<std::int32_t>(v);
              });
        Rodar(*b, s,
              "insert into mon_attachments (mon_attachment_id, mon_attachment_timestamp, mon_remote_address, "
              "mon_remote_process, mon_remote_process_version, mon_remote_pid, mon_username, cod_empresa, "
              "cod_usuario) values (" +
                  std::to_string(sessao) + ", current_timestamp, 'host', '/bench', 'bench_1.0.0.0', " +
                  std::to_string(::getpid()) + ", NULL, NULL, NULL)");
        Rodar(*b, s,
              "select rdb$set_context('USER_SESSION', 'MON_ATTACHMENT_ID', " + std::to_string(sessao) +
                  ") from rdb$database");
        s->commit(&b->st);
        Rodar(*b, padrao, "select current_timestamp from rdb$database");
        Rodar(*b, padrao, "select prazo_validade_orc from tabparam");
        estado("Configurando os parametros do sistema...");
        Rodar(*b, padrao, "SELECT *\nFROM TABPARAM");
        estado("Checando versão do Banco de Dados...");
        Firebird::ITransaction* versao = b->Start();
        Rodar(*b, versao, "select ver_major, ver_minor, ver_build from tabparam");
        versao->commit(&b->st);
        estado("Versão: 1.0.0.0");
        estado("Ajustando parametros da Empresa...");
        Rodar(*b, padrao, "SELECT ALL *\n FROM CADEMP");
        Rodar(*b, padrao,
              "select ec.acodemp, ec.cnae_id, ec.principal, c.codigo, c.descricao from empresas_cnae ec inner join "
              "cnae c on(ec.cnae_id = c.id) where ec.acodemp = '01' order by principal desc");
        estado("Configurando Usuário...");
        estado("Configurando outros aspectos do sistema...Aguarde.");
        Rodar(*b, padrao, "SELECT ALL *\n FROM CONTAS\n WHERE ((id = -1))\n ORDER BY NOME");
        Rodar(*b, padrao, "SELECT * FROM REGIOES");
        Rodar(*b, padrao, "select * from estacoes where id = 1");
        estado("Verificando inventário automático...");
        splash->close();
        splash.reset();

        logon = std::make_unique<QDialog>(nullptr, Qt::FramelessWindowHint);
        logon->setWindowTitle(QStringLiteral("Acesso ao Sistema"));
        logon->setFixedSize(380, 498);
        QFont negrito = logon->font();
        negrito.setBold(true);
        logon->setFont(negrito);
        logon->setAutoFillBackground(true);
        QPalette branco = logon->palette();
        branco.setColor(QPalette::Window, Qt::white);
        logon->setPalette(branco);
        auto* v = new QVBoxLayout(logon.get());
        auto* titulo = new FaixaTitulo(logon.get());
        titulo->setFixedHeight(46);
        auto* tl = new QVBoxLayout(titulo);
        auto* lblTitulo = new QLabel(QStringLiteral("Seja Bem Vindo ao Brevanto"), titulo);
        QFont tf(QStringLiteral("Tahoma"));
        tf.setPixelSize(20);
        lblTitulo->setFont(tf);
        lblTitulo->setStyleSheet(QStringLiteral("QLabel { color: rgb(242, 242, 242); }"));
        lblTitulo->setAlignment(Qt::AlignCenter);
        tl->addWidget(lblTitulo);
        v->addWidget(titulo);
        auto* conteudo = new QWidget(logon.get());
        v->addWidget(conteudo, 1);
        auto* c = new QVBoxLayout(conteudo);
        auto* moldura = new QWidget(conteudo);
        moldura->setFixedSize(150, 150);
        auto* foto = new QLabel(moldura);
        foto->setGeometry(0, 0, 150, 150);
        foto->setScaledContents(true);
        foto->setPixmap(QPixmap::fromImage(SemFoto()));
        c->addWidget(moldura, 0, Qt::AlignHCenter);
        auto* g = new QGridLayout;
        g->addWidget(new QLabel(QStringLiteral("Operador:"), conteudo), 0, 0);
        auto* codigo = new QLineEdit(QStringLiteral("1"), conteudo);
        codigo->setValidator(new QIntValidator(codigo));
        g->addWidget(codigo, 0, 1);
        auto* busca = new QToolButton(conteudo);
        busca->setFocusPolicy(Qt::NoFocus);
        busca->setIcon(IconeBusca());
        g->addWidget(busca, 0, 2);
        auto* nome = new QLineEdit(conteudo);
        nome->setReadOnly(true);
        nome->setFocusPolicy(Qt::NoFocus);
        nome->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(224, 224, 224); }"));
        g->addWidget(nome, 1, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Senha:"), conteudo), 2, 0);
        // Empty and without focus: the hint in grey, shown in clear.
        auto* senha = new QLineEdit(QStringLiteral("Digite a senha aqui"), conteudo);
        senha->setStyleSheet(QStringLiteral("QLineEdit { color: gray; }"));
        g->addWidget(senha, 2, 1, 1, 2);
        c->addLayout(g);
        auto* links = new QHBoxLayout;
        for (const char* texto : {"Alterar senha", "Esqueci minha senha"}) {
            auto* link = new QLabel(QString::fromUtf8(texto), conteudo);
            link->setEnabled(false);
            link->setStyleSheet(QStringLiteral("QLabel { color: gray; }"));
            link->setVisible(false);
            links->addWidget(link);
        }
        c->addLayout(links);
        auto* suporte = new QWidget(conteudo);
        auto* sl = new QVBoxLayout(suporte);
        sl->addWidget(new QLabel(QStringLiteral("Brevanto 1.0.0.0"), suporte));
        auto* contato =
            new QLabel(QStringLiteral("Suporte: segunda a sexta, das 8h às 18h\nsuporte@brevanto.com.br"), suporte);
        contato->setAlignment(Qt::AlignCenter);
        sl->addWidget(contato);
        c->addWidget(suporte);
        auto* botoes = new QHBoxLayout;
        botoes->addStretch(1);
        for (const char* texto : {"Ok", "Cancela"}) {
            auto* botao = new QPushButton(QString::fromUtf8(texto), logon.get());
            botao->setFixedSize(75, 25);
            botoes->addWidget(botao);
        }
        v->addLayout(botoes);
        codigo->setFocus();
        logon->show();
        moldura->setMask(QRegion(3, 3, 147, 147, QRegion::Ellipse));
        QCoreApplication::processEvents();
    }

    // From Ok to the main window painted.
    void Entrar(const TamanhoPrincipal& t) {
        std::string armazenada;
        Rodar(*b, padrao,
              "SELECT ALL *\n FROM USUARIOS\n WHERE (ACODEMPRESA = '01') AND (TIPO = 'U') AND (ACODUSUARIO = 1)",
              [&](Firebird::IMessageMetadata* m, const unsigned char* l) {
                  for (unsigned c = 0; c < m->getCount(&b->st); ++c) {
                      if (std::strcmp(m->getField(&b->st, c), "ASENHA") != 0) continue;
                      if (*reinterpret_cast<const short*>(l + m->getNullOffset(&b->st, c))) break;
                      unsigned short n;
                      std::memcpy(&n, l + m->getOffset(&b->st, c), 2);
                      armazenada.assign(reinterpret_cast<const char*>(l + m->getOffset(&b->st, c) + 2), n);
                  }
              });
        Rodar(*b, padrao,
              "select g.usuario_id, g.grupo_id, u.anomeusuario, u.protegido, u.tipo from usuarios_grupos g inner join "
              "usuarios u on (g.grupo_id = u.acodusuario) where g.usuario_id = 1");
        // The stored "pbkdf2-sha256$iterations$salt$hash", checked as the logon checks it.
        const auto partes = QString::fromStdString(armazenada).split('$');
        if (partes.size() == 4) {
            const QByteArray sal = QByteArray::fromHex(partes[2].toLatin1());
            const QByteArray esperado = QByteArray::fromHex(partes[3].toLatin1());
            unsigned char hash[32];
            const char senha[] = "1234";
            if (PKCS5_PBKDF2_HMAC(senha, 4, reinterpret_cast<const unsigned char*>(sal.constData()),
                                  static_cast<int>(sal.size()), partes[1].toInt(), EVP_sha256(), 32, hash) != 1 ||
                esperado.size() != 32 || CRYPTO_memcmp(hash, esperado.constData(), 32) != 0)
                std::fprintf(stderr, "bare: the password does not match\n");
        }
        Rodar(*b, padrao,
              "select 'U' tipo, p.acodprograma cod_permissao, case when p.lacessar = 'T' then 1 else 0 end f_ace, "
              "case when p.lincluir = 'T' then 1 else 0 end f_inc, case when p.lgravar = 'T' then 1 else 0 end f_alt, "
              "case when p.lexcluir = 'T' then 1 else 0 end f_exc, case when p.lconsultar = 'T' then 1 else 0 end "
              "f_con, case when p.limprimir = 'T' then 1 else 0 end f_imp from tabperm p where p.acodusuario = 1 "
              "union select 'G' tipo, p.acodprograma, sum(case when p.lacessar = 'T' then 1 else 0 end), sum(case "
              "when p.lincluir = 'T' then 1 else 0 end), sum(case when p.lgravar = 'T' then 1 else 0 end), sum(case "
              "when p.lexcluir = 'T' then 1 else 0 end), sum(case when p.lconsultar = 'T' then 1 else 0 end), "
              "sum(case when p.limprimir = 'T' then 1 else 0 end) from usuarios_grupos g inner join tabperm p on "
              "(g.grupo_id = p.acodusuario) where g.usuario_id = 1 group by 1, 2 order by 1 desc, 2");
        Firebird::ITransaction* s = b->Start();
        Rodar(*b, s,
              "update mon_attachments set mon_username = 'VENDEDOR', cod_empresa = '01', cod_usuario = 1 where "
              "mon_attachment_id = " +
                  std::to_string(sessao));
        s->commit(&b->st);
        logon->hide();
        Rodar(*b, padrao, "select acgc from cademp where acodemp = '01'");
        Rodar(*b, padrao, "select cond_pgto_default_orcamento from tabparam");

        principal = std::make_unique<QMainWindow>();
        int entradas = t.entradas;
        for (int m = 0; m < t.menus; ++m) {
            QMenu* menu = principal->menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
            const int aqui = (entradas + (t.menus - m) - 1) / (t.menus - m);
            for (int e = 0; e < aqui; ++e) menu->addAction(QStringLiteral("Entrada %1").arg(e));
            entradas -= aqui;
        }
        QToolBar* barra = principal->addToolBar(QStringLiteral("Barra"));
        for (int i = 0; i < t.botoes; ++i) barra->addAction(QStringLiteral("Botao %1").arg(i));
        for (int i = 0; i < t.paineis; ++i) principal->statusBar()->addWidget(new QLabel(QStringLiteral("Painel")));
        principal->setCentralWidget(new QMdiArea);
        principal->showMaximized();
        principal->repaint();
        QCoreApplication::processEvents();
    }

    // Untimed: the session row closed, everything freed.
    void Encerrar() {
        principal.reset();
        logon.reset();
        Firebird::ITransaction* s = b->Start();
        Rodar(*b, s,
              "update mon_attachments set mon_detachment_timestamp = current_timestamp where mon_attachment_id = " +
                  std::to_string(sessao));
        s->commit(&b->st);
        padrao->rollback(&b->st);
        b->Detach();
        b.reset();
        app.reset();
    }
};

}  // namespace

int main(int, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto credenciais = dbcreate::Credentials::FromEnvironment();
    const std::string caminho = testsupport::TestDbDir() + "/bench_programa_" + std::to_string(dbcreate::SchemaHash()) +
                                "_" + std::to_string(Escala()) + ".fdb";
    if (!std::filesystem::exists(caminho)) {
        const std::string temporario = caminho + ".tmp";
        std::filesystem::remove(temporario);
        dbcreate::CreateDatabase("localhost:" + temporario, credenciais);
        {
            db::Database d("localhost:" + temporario, credenciais.Params());
            d.Connect();
            dbcreate::GenerateDemoData(d, Escala());
        }
        std::filesystem::rename(temporario, caminho);
    }
    const std::string ini = core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini";
    std::ofstream(ini) << "[Data Location]\nservername=localhost\nbrevanto=" << caminho
                       << "\nuser_name=" << credenciais.user << "\npassword=" << credenciais.password
                       << "\n[Estacao]\nID=1\n";

    std::vector<double> inicio, logon, conferencia, floorInicio, floorLogon;
    long long produtos = 0;
    {
        benchsupport::BareConnection nua("localhost:" + caminho);
        nua.Begin();
        benchsupport::BareStmt st(nua, "select count(*) from produtos");
        st.Consultar([&](const unsigned char* linha) {
            produtos = *reinterpret_cast<const long long*>(linha + st.out->getOffset(&nua.st, 0));
        });
    }
    TamanhoPrincipal tamanho;
    for (int i = 0; i < 12; ++i) {
        // The floor: the same start and logon done bare (the main window's
        // size as the program's first start had it), before the program's
        // start on odd rounds and after it on even ones.
        double flInicio = 0, flLogon = 0;
        const auto rodarNu = [&] {
            InicioNu nu;
            int argcNu = 1;
            auto f0 = benchsupport::Clock::now();
            nu.Iniciar(argcNu, argv, ini);
            flInicio = benchsupport::MsSince(f0);
            f0 = benchsupport::Clock::now();
            nu.Entrar(tamanho);
            flLogon = benchsupport::MsSince(f0);
            nu.Encerrar();
        };
        if (i % 2 == 1) rodarNu();

        auto dialogos = std::make_shared<TDialogos>();
        ui::SetDialogService(dialogos);
        benchsupport::Clock::time_point pronto{};
        roderad::TOpcoesPrograma opcoes;
        opcoes.aoMostrarPrincipal = [&pronto, &tamanho](roderad::TfrmMain& janela) {
            janela.repaint();
            QCoreApplication::processEvents();
            pronto = benchsupport::Clock::now();
            if (tamanho.menus == 0) {
                tamanho.menus = std::max(1, static_cast<int>(janela.menuBar()->actions().size()));
                for (QAction* a : janela.menuBar()->actions())
                    if (a->menu()) tamanho.entradas += static_cast<int>(a->menu()->actions().size());
                for (QToolBar* t : janela.findChildren<QToolBar*>())
                    tamanho.botoes += static_cast<int>(t->actions().size());
                tamanho.paineis = static_cast<int>(janela.statusBar()->findChildren<QLabel*>().size());
            }
            QMetaObject::invokeMethod(
                &janela, [&janela] { janela.close(); }, Qt::QueuedConnection);
        };
        int argc = 1;
        const auto t0 = benchsupport::Clock::now();
        const int rc = roderad::ExecutarPrograma(argc, argv, opcoes);
        ui::SetDialogService(nullptr);
        if (rc != 0 || pronto == benchsupport::Clock::time_point{}) {
            std::fprintf(stderr, "the program did not reach its main window\n");
            std::filesystem::remove(ini);
            return 2;
        }
        if (i == 0) continue;  // the first start warms the server's cache
        if (i % 2 == 0) rodarNu();
        inicio.push_back(std::chrono::duration<double, std::milli>(dialogos->logonMostrado - t0).count());
        logon.push_back(std::chrono::duration<double, std::milli>(pronto - dialogos->okPressionado).count());
        conferencia.push_back(
            std::chrono::duration<double, std::milli>(dialogos->logonAceito - dialogos->okPressionado).count());
        floorInicio.push_back(flInicio);
        floorLogon.push_back(flLogon);
    }
    std::filesystem::remove(ini);
    std::printf("demo scale %d, products %lld\n", Escala(), produtos);
    std::printf("of which the logon's own check of the password: median %.1f ms\n", benchsupport::Median(conferencia));
    std::printf("main window: %d menus, %d menu entries, %d tool buttons, %d status panels\n", tamanho.menus,
                tamanho.entradas, tamanho.botoes, tamanho.paineis);
    const bool a = benchsupport::ReportBesideFloor("start to logon shown: ", benchsupport::Median(inicio),
                                                   benchsupport::Median(floorInicio), 1000.0, 1e9);
    const bool b = benchsupport::ReportBesideFloor("logon Ok to main window: ", benchsupport::Median(logon),
                                                   benchsupport::Median(floorLogon), 300.0, 1e9);
    return a && b ? 0 : 1;
}
