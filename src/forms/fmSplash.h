#pragma once
// The splash window of the start-up: TSplashForm (picture, the status label
// "Carregando", the version label "Versão:" and the application name) and
// TfrmSplashDaziRoruv, the theme-1 variant with three more pictures.
// InstalarSplash makes the start-up's splash functions (uSplash.h) use them.
#include <QWidget>

class QLabel;

namespace forms {

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    QLabel* Image1 = nullptr;
    QLabel* lblMensagens = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblApp = nullptr;
};

class TfrmSplashDaziRoruv : public TSplashForm {
    Q_OBJECT
public:
    explicit TfrmSplashDaziRoruv(QWidget* parent = nullptr);
    QLabel* img1 = nullptr;
    QLabel* img2 = nullptr;
    QLabel* img3 = nullptr;
};

// Installs the maker of the splash windows (theme 1: TfrmSplashDaziRoruv).
void InstalarSplash();

}  // namespace forms
