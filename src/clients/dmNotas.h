#pragma once
// TNotas: the fiscal documents (NOTAS) as the electronic-invoice client needs
// them: the fiscal-document object plus the XML columns of an NF-e (the note,
// its authorisation, cancellation and cancellation request), its access key,
// the printed form-number range and the count of issued NF-e of a period.
//
// Its update statements name the NOTAS columns of the electronic invoice
// ("update NOTAS set ... where ID = :OLD_ID", "insert into NOTAS (...)");
// rows posted through the object are still written by the fiscal-document
// hook, which writes every column and the row digest. Nothing here commits.
#include <cstdint>
#include <string>

#include "brevanto/dmDocumentosFiscais.h"
#include "rtl/Variant.h"

namespace nfe {

class INotas {
public:
    virtual ~INotas() = default;
    virtual rtl::Variant GetChaveAcesso() = 0;
    virtual bool IsCancelado() = 0;
    virtual rtl::TDateTime GetDVenda() = 0;
    virtual std::string GetAutXml() = 0;
    virtual std::string GetCancXml() = 0;
    virtual std::string GetNfeXml() = 0;
    virtual std::string GetPedCancXml() = 0;
    virtual std::string GetModelo() = 0;
    virtual void SetChaveAcesso(const rtl::Variant& valor) = 0;
    virtual void SetDVenda(rtl::TDateTime valor) = 0;
    virtual void SetAutXml(const std::string& valor) = 0;
    virtual void SetCancXml(const std::string& valor) = 0;
    virtual void SetNfeXml(const std::string& valor) = 0;
    virtual void SetPedCancXml(const std::string& valor) = 0;
    virtual void SetModelo(const std::string& valor) = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool ContarDocumentos(const core::IPeriodo& periodo, std::int32_t& quantidade, const std::string& cfop) = 0;
    virtual bool AbrirPorID(std::int32_t id) = 0;
};

class TNotas final : public brevanto::TDocumentosFiscais, public INotas {
public:
    TNotas(db::Database* database, db::Transaction* transaction);

    // The NOTAS columns written by the update statements, in their order.
    static const std::vector<std::string>& ColunasAtualizacao();

    std::string GetNfeXml() override;
    std::string GetAutXml() override;
    std::string GetCancXml() override;
    std::string GetPedCancXml() override;
    void SetNfeXml(const std::string& valor) override;
    void SetAutXml(const std::string& valor) override;
    void SetCancXml(const std::string& valor) override;
    void SetPedCancXml(const std::string& valor) override;
    rtl::Variant GetChaveAcesso() override;
    void SetChaveAcesso(const rtl::Variant& valor) override;
    void SetFormIni(const rtl::Variant& valor);
    void SetFormFin(const rtl::Variant& valor);

    // New row: the fiscal-document defaults, then form_ini, form_fin and
    // selo_fin at 0.
    void qryDadosNewRecord();

    // The issued NF-e (model "55", statuses E, T, C and M, emitida 'T') of
    // the period's whole days, and of the CFOP when it is not blank (a bound
    // parameter); the count goes to `quantidade`, the rows are opened ordered
    // by dvenda; true when there is at least one.
    bool ContarDocumentos(const core::IPeriodo& periodo, std::int32_t& quantidade, const std::string& cfop) override;

    bool IsCancelado() override { return TDocumentosFiscais::IsCancelado(); }
    rtl::TDateTime GetDVenda() override { return TDocumentosFiscais::GetDVenda(); }
    std::string GetModelo() override { return TDocumentosFiscais::GetModelo(); }
    void SetDVenda(rtl::TDateTime valor) override { TDocumentosFiscais::SetDVenda(valor); }
    void SetModelo(const std::string& valor) override { TDocumentosFiscais::SetModelo(valor); }
    bool Eof() override { return TDocumentosFiscais::Eof(); }
    void First() override { TDocumentosFiscais::First(); }
    void Next() override { TDocumentosFiscais::Next(); }
    bool AbrirPorID(std::int32_t id) override { return TDocumentosFiscais::AbrirPorID(id); }

private:
    void MontarNotas();
};

}  // namespace nfe
