#pragma once
// Records a fiscal-printer driver hands back whole: the data of the last
// Z reduction with its totalisers, and the programmed payment forms. Each is a
// plain value holder shared through std::shared_ptr; a driver makes a new one
// for every call and keeps none.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace ecf {

using rtl::Currency;
using rtl::TDateTime;

class ITotalizador {
public:
    virtual ~ITotalizador() = default;
    virtual double GetAliquota() const = 0;
    virtual std::string GetCodigo() const = 0;
    virtual Currency GetValor() const = 0;
    virtual void SetAliquota(double value) = 0;
    virtual void SetCodigo(const std::string& value) = 0;
    virtual void SetValor(Currency value) = 0;
    // The code as the fiscal files write it: "T01" at 18 % gives "01T1800";
    // codes not beginning with T, S or "," come back unchanged.
    virtual std::string CodigoFormatado() const = 0;
};

class TTotalizador final : public ITotalizador {
public:
    double GetAliquota() const override { return aliquota_; }
    std::string GetCodigo() const override { return codigo_; }
    Currency GetValor() const override { return valor_; }
    void SetAliquota(double value) override { aliquota_ = value; }
    void SetCodigo(const std::string& value) override { codigo_ = value; }
    void SetValor(Currency value) override { valor_ = value; }
    std::string CodigoFormatado() const override;

private:
    double aliquota_ = 0;
    std::string codigo_;
    Currency valor_{};
};

// An ordered list of items held by reference; Localizar finds by a key text.
template <class I>
class TListaEcf {
public:
    using Item = std::shared_ptr<I>;
    virtual ~TListaEcf() = default;
    int GetCount() const { return static_cast<int>(items_.size()); }
    void SetCount(int n) { items_.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    Item Get(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Put(int index, Item item) { items_.at(static_cast<std::size_t>(index)) = std::move(item); }
    Item First() const { return items_.empty() ? nullptr : items_.front(); }
    Item Last() const { return items_.empty() ? nullptr : items_.back(); }
    int IndexOf(const Item& item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return static_cast<int>(i);
        return -1;
    }
    int Add(Item item) {
        items_.push_back(std::move(item));
        return GetCount() - 1;
    }
    void Insert(int index, Item item) { items_.insert(items_.begin() + index, std::move(item)); }
    int Remove(const Item& item) {
        int i = IndexOf(item);
        if (i >= 0) items_.erase(items_.begin() + i);
        return i;
    }

protected:
    std::vector<Item> items_;
};

class ITotalizadores : public TListaEcf<ITotalizador> {
public:
    // The first totaliser whose code equals the text exactly, or none.
    std::shared_ptr<ITotalizador> Localizar(const std::string& codigo) const;
};
using TTotalizadores = ITotalizadores;

class IMeioPgto {
public:
    virtual ~IMeioPgto() = default;
    virtual std::string GetDescricao() const = 0;
    virtual Currency GetPrimeiroValor() const = 0;
    virtual Currency GetSegundoValor() const = 0;
    virtual bool GetVinculado() const = 0;
    virtual void SetDescricao(const std::string& value) = 0;
    virtual void SetPrimeiroValor(Currency value) = 0;
    virtual void SetSegundoValor(Currency value) = 0;
    virtual void SetVinculado(bool value) = 0;
};

class TMeioPgto final : public IMeioPgto {
public:
    std::string GetDescricao() const override { return descricao_; }
    Currency GetPrimeiroValor() const override { return primeiro_; }
    Currency GetSegundoValor() const override { return segundo_; }
    bool GetVinculado() const override { return vinculado_; }
    void SetDescricao(const std::string& value) override { descricao_ = value; }
    void SetPrimeiroValor(Currency value) override { primeiro_ = value; }
    void SetSegundoValor(Currency value) override { segundo_ = value; }
    void SetVinculado(bool value) override { vinculado_ = value; }

private:
    std::string descricao_;
    Currency primeiro_{};
    Currency segundo_{};
    bool vinculado_ = false;
};

class IMeiosPgto : public TListaEcf<IMeioPgto> {
public:
    // The first payment form whose description equals the text exactly, or none.
    std::shared_ptr<IMeioPgto> Localizar(const std::string& descricao) const;
};
using TMeiosPgto = IMeiosPgto;

// Data of the last Z reduction. Counters are those of the printer; amounts are
// the day's totals; VendaBrutaDiaria is a floating value.
class IDadosUltimaRZ {
public:
    virtual ~IDadosUltimaRZ() = default;
#define ECF_CAMPO(T, N)           \
    virtual T Get##N() const = 0; \
    virtual void Set##N(T value) = 0;
#include "uEcfCamposRZ.inc"
#undef ECF_CAMPO
    virtual std::shared_ptr<ITotalizadores> GetTotalizadores() const = 0;
    virtual void SetTotalizadores(std::shared_ptr<ITotalizadores> value) = 0;
    // The data as text lines ended by CR LF: counters, movement date, amounts,
    // a line of hyphens and one line per totaliser.
    virtual std::string TextoFormatado() const = 0;
};

class TDadosUltimaRZ final : public IDadosUltimaRZ {
public:
#define ECF_CAMPO(T, N)                        \
    T Get##N() const override { return N##_; } \
    void Set##N(T value) override { N##_ = value; }
#include "uEcfCamposRZ.inc"
#undef ECF_CAMPO
    std::shared_ptr<ITotalizadores> GetTotalizadores() const override { return totalizadores_; }
    void SetTotalizadores(std::shared_ptr<ITotalizadores> value) override { totalizadores_ = std::move(value); }
    std::string TextoFormatado() const override;

private:
#define ECF_CAMPO(T, N) T N##_{};
#include "uEcfCamposRZ.inc"
#undef ECF_CAMPO
    std::shared_ptr<ITotalizadores> totalizadores_ = std::make_shared<TTotalizadores>();
};

}  // namespace ecf
