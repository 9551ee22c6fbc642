#pragma once
// The electronic-invoice exception family and small conversions: authority
// date texts, text cleaning for request fields, local date-time with the
// time-zone offset.
#include <memory>
#include <string>

#include "ov_api/uUFs.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace nfe {

class EnfeCoreError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EnfeCoreError"; }
};

// A failure about an XML text, which the exception keeps.
class EnfeXmlError : public EnfeCoreError {
public:
    EnfeXmlError(const std::string& mensagem, std::string xml) : EnfeCoreError(mensagem), xml_(std::move(xml)) {}
    const char* ClassName() const noexcept override { return "EnfeXmlError"; }
    const std::string& Xml() const noexcept { return xml_; }

private:
    std::string xml_;
};

class EnfeValidationError : public EnfeXmlError {
public:
    using EnfeXmlError::EnfeXmlError;
    const char* ClassName() const noexcept override { return "EnfeValidationError"; }
};

// A refusal by the authority: result code (cStat) and environment (tpAmb).
class ENfeException : public EnfeXmlError {
public:
    ENfeException(const std::string& mensagem, std::string xml) : EnfeXmlError(mensagem, std::move(xml)) {}
    // "Erro: %.3d-%s\r\nAmbiente: %d" with code, message and environment.
    ENfeException(int codigo, const std::string& mensagem, int ambiente, std::string xml);
    // The message from the result-code table: for every row of the code, in
    // table order, "Erro: %.3d-%s\r\nAmbiente: %d" (the last row wins); a code
    // not in the table gives an empty message.
    ENfeException(int codigo, int ambiente, std::string xml);
    const char* ClassName() const noexcept override { return "ENfeException"; }
    int Codigo() const noexcept { return codigo_; }
    int Ambiente() const noexcept { return ambiente_; }

private:
    int codigo_ = 0;
    int ambiente_ = 0;
};

class ENfeTimeOutException : public EnfeCoreError {
public:
    using EnfeCoreError::EnfeCoreError;
    const char* ClassName() const noexcept override { return "ENfeTimeOutException"; }
};

// An answer that is not XML: "NF-E: O servidor retornou uma resposta
// inválida: %s"; the answer stays in the exception.
class ENfeRespostaInvalida : public rtl::Exception {
public:
    explicit ENfeRespostaInvalida(std::string resposta);
    const char* ClassName() const noexcept override { return "ENfeRespostaInvalida"; }
    const std::string& Resposta() const noexcept { return resposta_; }

private:
    std::string resposta_;
};

// The result-code message of the table for `codigo` (the last matching row);
// empty when the code is not there.
std::string MensagemRetorno(int codigo);

using core::SiglaUFParaCodigo;

// "yyyy-mm-ddThh:nn:ss..." read by fixed positions (milliseconds 0);
// rtl::EConvertError when a position holds no number.
rtl::TDateTime DataHoraNFeParaDateTime(const std::string& texto);
// Null for Null; else the text, its first "T" made a blank, cut to 19
// characters, read as "yyyy-m-d h:n[:s]"; rtl::EConvertError when malformed.
rtl::Variant DataHoraXmlParaVariant(const rtl::Variant& valor);

// Cleans a text for a request field, character by character in Windows-1252
// (the UTF-8 text is converted first and back afterwards): tab -> two blanks,
// CR/LF dropped, " # & ' < > to entities or ".", accented letters to plain
// ones; then trimmed, and with `colapsarEspacos` runs of blanks become one.
std::string LimparTextoNFe(const std::string& texto, bool colapsarEspacos);

// The local offset from UTC now, in minutes (negative west of UTC).
int DiferencaFusoMinutos();
// "-hh:nn" or "+hh:nn" of that offset.
std::string FusoHorarioTexto();
// "yyyy-mm-ddThh:nn:ss" of the date-time followed by FusoHorarioTexto.
std::string DataHoraComFuso(rtl::TDateTime dataHora);
// The current local date-time with the offset, as DataHoraComFuso.
std::string DataHoraEventoNFe();

}  // namespace nfe
