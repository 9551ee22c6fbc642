#include "uCodBarras.h"

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace core {

namespace {

// The whole part, the process's decimal separator and the decimals, read as the
// run time reads a number; only digits are accepted in those positions.
double LerValor(const std::string& inteiros, const std::string& decimais) {
    const std::string texto = inteiros + rtl::DefaultFormatSettings().decimalSeparator + decimais;
    for (char c : inteiros + decimais)
        if (c < '0' || c > '9')
            throw rtl::EConvertError(rtl::Format("'%s' is not a valid floating point value", texto));
    return rtl::StrToFloat(texto);
}

}  // namespace

std::shared_ptr<ICodBarrasInfo> TAnalisadorCodBarras::Analisar(const std::string& codigo, bool etiquetaPeso) {
    auto info = std::make_shared<TCodBarrasInfo>();
    const bool valido = rtl::Utf8Length(codigo) == 13 && codigo[0] == '2';
    info->SetValido(valido);
    info->SetValor(0);
    if (!valido) return info;
    info->SetCodigo(rtl::Utf8Copy(codigo, 2, 4));
    if (etiquetaPeso) {
        info->SetValor(LerValor(rtl::Utf8Copy(codigo, 6, 4), rtl::Utf8Copy(codigo, 10, 3)));
        info->SetEhPeso(true);
    } else {
        info->SetValor(LerValor(rtl::Utf8Copy(codigo, 6, 5), rtl::Utf8Copy(codigo, 11, 2)));
        info->SetEhPeso(false);
    }
    return info;
}

}  // namespace core
