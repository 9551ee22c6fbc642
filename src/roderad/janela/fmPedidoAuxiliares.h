#pragma once
// What the parts of the order window (fmPedido*.cpp) share: the input monitor
// behind the salesperson-password timeout, small helpers for the controls,
// the grid model of the instalments, the note page and the tool-bar
// pictures. Internal to the window and its panels: no other unit includes this.
#include <QAbstractTableModel>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uProductImagesIntf.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "fmDlgAprovarOrcamento.h"
#include "fmDlgCadEnderecos.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmDlgObterNumOrcamento.h"
#include "fmWizard_EscolheRoderad.h"
#include "forms/fmDlgExportarGrade.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frEstoqueLojas.h"
#include "forms/frProductThumbnailsView.h"
#include "forms/mxDCDBGridExport.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uItensEmLotePedido.h"
#include "roderad/pedido/uMesclagemJanelaPedido.h"
#include "roderad/pedido/uValoresPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCreditoPedido.h"
#include "uDialogosPedidoQt.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/KeyPreview.h"
#include "ui/LimiteCaixa.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

namespace roderad::tela_pedido {

// The time of the last keyboard or mouse input anywhere in the application,
// by the window's clock (milliseconds; without one, a monotonic clock): an
// application-wide input filter from its making to its end (its window's).
class TMonitorEntrada final : public QObject {
public:
    TMonitorEntrada(std::function<std::int64_t()> relogioMs, QObject* dono)
        : QObject(dono), relogio(std::move(relogioMs)) {
        QCoreApplication::instance()->installEventFilter(this);
        ultima = Agora();
    }

    const std::function<std::int64_t()> relogio;
    std::int64_t ultima = 0;

    // Input now (a key the window takes for itself, the idle time starting again).
    void Registrar() { ultima = Agora(); }

    std::int64_t Agora() const {
        if (relogio) return relogio();
        static QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t.elapsed();
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
                ultima = Agora();
                break;
            default:
                break;
        }
        return QObject::eventFilter(alvo, evento);
    }
};

// Whether the last input of a combo box steps through it while its list is
// closed (the arrow, page, Home and End keys, the wheel) rather than picking
// from its open list or opening it.
class TPassoCombo final : public QObject {
public:
    explicit TPassoCombo(QWidget* combo) : QObject(combo) { combo->installEventFilter(this); }
    bool passando = false;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::KeyPress: {
                const auto* k = static_cast<QKeyEvent*>(evento);
                const int t = k->key();
                passando = !(k->modifiers() & Qt::AltModifier) &&
                           (t == Qt::Key_Up || t == Qt::Key_Down || t == Qt::Key_PageUp || t == Qt::Key_PageDown ||
                            t == Qt::Key_Home || t == Qt::Key_End);
                break;
            }
            case QEvent::Wheel:
                passando = true;
                break;
            case QEvent::MouseButtonPress:
                passando = false;
                break;
            default:
                break;
        }
        return QObject::eventFilter(alvo, evento);
    }
};

// An action of `dono` named `nome` whose trigger runs the window's `executar`
// as a handler (its error shown); without `executar` it runs nothing of its own.
template <class Janela>
QAction* NovaAcao(QObject* dono, const char* nome, const char* texto, Janela* janela,
                  void (Janela::*executar)() = nullptr) {
    auto* a = new QAction(QString::fromUtf8(texto), dono);
    a->setObjectName(nome);
    if (executar)
        QObject::connect(a, &QAction::triggered, janela,
                         [janela, executar] { ui::CallHandler([&] { (janela->*executar)(); }); });
    return a;
}

inline std::string Texto(const QLineEdit* e) { return e->text().toStdString(); }
// Shows or hides a control only when that changes it: showing a control that
// shows already would polish it and lay its children out again for nothing.
inline void DefinirVisivel(QWidget* w, bool visivel) {
    if (w->isHidden() == visivel) w->setVisible(visivel);
}
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
// A box that takes a number as the edit styles write it: digits with "."
// between thousands and at most `casas` decimals after ","; the "." key types
// the decimal separator. What the box cannot store, typed or pasted (a
// fraction in a whole-number box, more decimals), is refused in words when
// it is left (ui::SomenteNumeros).
inline void SoNumeros(QLineEdit* e, int casas, bool negativo = false) { ui::SomenteNumeros(e, casas, negativo); }
// The number a box shows ("." between thousands, "," before the decimals); 0
// for a blank box. A text the box refuses (letters, a sign, more digits or
// decimals than it stores: ui::ConferirNumero) raises its refusal in words,
// so that a step reads every box before it writes anything into the order
// and nothing of a refused text reaches it.
inline double Numero(const QLineEdit* e) {
    ui::ConferirNumero(e);
    return ui::NumeroDaCaixa(e).value_or(0);
}
inline QString Valor(double v, int casas = 2) {
    std::string figura = "#,##0.";
    figura.append(static_cast<std::size_t>(casas), '0');
    return Q(rtl::FormatFloat(casas > 0 ? figura : std::string("#,##0"), v));
}
inline QString Cor(int bbggrr) {
    return QString("#%1%2%3")
        .arg(bbggrr & 0xFF, 2, 16, QChar('0'))
        .arg((bbggrr >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((bbggrr >> 16) & 0xFF, 2, 16, QChar('0'));
}

// The instalment grid: due date, value and days of each row not deleted, in
// stored order. The value is edited in place.
class TModeloParcelas final : public QAbstractTableModel {
public:
    TModeloParcelas(TEditorPedido& editor, QObject* dono) : QAbstractTableModel(dono), editor_(editor) {}

    void Recarregar() {
        beginResetModel();
        linhas_.clear();
        const auto& todas = editor_.Documento().LinhasParcelas();
        for (std::size_t k = 0; k < todas.size(); ++k)
            if (!todas[k].Excluida()) linhas_.push_back(k);
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 3; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        static const char* const titulos[] = {"Data", "Valor", "Dias"};
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 3)
            return QString::fromUtf8(titulos[secao]);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(indice);
        if (indice.column() == 1 && !editor_.Documento().SomenteLeitura()) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& indice, int papel) const override {
        const auto* linha = Linha(indice.row());
        if (!linha) return {};
        const TParcelaPedido& p = linha->atual;
        if (papel == Qt::TextAlignmentRole)
            return indice.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
        switch (indice.column()) {
            case 0:
                return Q(rtl::FormatDateTime("dd/mm/yyyy", p.DATA));
            case 1:
                return Q(rtl::FormatFloat("##,###,##0.00", p.VALOR));
            case 2:
                return editor_.Parcelas().DiasDaParcela(p);
            default:
                return {};
        }
    }
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
        if (papel != Qt::EditRole || indice.column() != 1) return false;
        auto* linha = Linha(indice.row());
        if (!linha) return false;
        // A number as the value box gives it, or a text as the grid shows it.
        double v = 0;
        if (valor.typeId() == QMetaType::Double)
            v = valor.toDouble();
        else if (!rtl::TryStrToFloat(valor.toString().trimmed().toStdString(), v))
            return false;
        editor_.MotivoValores("a parcela alterada");
        linha->atual.VALOR = v;
        linha->MarcarAlterada();
        editor_.Parcelas().AtualizarResumoParcelas();
        // The value is the clerk's; what it does to the surcharge is said.
        editor_.AceitarValores(TValorDado::Parcelas);
        Q_EMIT dataChanged(index(indice.row(), 0), index(indice.row(), 2));
        if (aoAlterar) aoAlterar();
        return true;
    }
    std::function<void()> aoAlterar;

private:
    TDocumentoPedido::TLinhaParcela* Linha(int r) const {
        if (r < 0 || r >= static_cast<int>(linhas_.size())) return nullptr;
        auto& todas = editor_.Documento().LinhasParcelas();
        const std::size_t k = linhas_[static_cast<std::size_t>(r)];
        return k < todas.size() ? &todas[k] : nullptr;
    }
    TEditorPedido& editor_;
    std::vector<std::size_t> linhas_;
};

// The note's page. Until its editor is made (when the page is first shown) it
// asks the page control for the room the editor will ask for, so the window is
// laid out the same either way; the editor's size hints are read once.
class TPaginaObservacao final : public QWidget {
public:
    explicit TPaginaObservacao(QWidget* pai) : QWidget(pai) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    }
    QSize sizeHint() const override { return layout()->count() ? QWidget::sizeHint() : Dicas().first; }
    QSize minimumSizeHint() const override { return layout()->count() ? QWidget::minimumSizeHint() : Dicas().second; }

private:
    static const std::pair<QSize, QSize>& Dicas() {
        static const std::pair<QSize, QSize> dicas = [] {
            QPlainTextEdit modelo;
            return std::pair{modelo.sizeHint(), modelo.minimumSizeHint()};
        }();
        return dicas;
    }
};

// The pictures of the order window's tool bar, made once from the shared lists.
inline const std::vector<QIcon>& IconesPedido() {
    static const ui::TImageLists* origem = nullptr;
    static std::vector<QIcon> icones;
    const ui::TImageLists* listas = ui::ImageLists();
    if (listas != origem) {
        origem = listas;
        icones.clear();
        if (listas) {
            for (int i = 0; i < listas->imgIconesPedido.Count(); ++i) {
                QImage imagem;
                listas->imgIconesPedido.GetBitmap(i, imagem);
                icones.emplace_back(QPixmap::fromImage(imagem));
            }
        }
    }
    return icones;
}

}  // namespace roderad::tela_pedido
