#pragma once
// A window's control found by its object name (windows keep their controls
// private): as T, nullptr when the window holds none of that name and class
// (yet: some are made on first use).
#include <QObject>
#include <QString>

namespace ui::test {

template <class T>
T* Controle(const QObject& janela, const char* nome) {
    return janela.findChild<T*>(QString::fromLatin1(nome));
}

template <class T>
T* Controle(const QObject* janela, const char* nome) {
    return janela ? Controle<T>(*janela, nome) : nullptr;
}

}  // namespace ui::test
