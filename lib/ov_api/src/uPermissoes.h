#pragma once
// Permissions: a program key with a description and a rights mask, and the
// lists of them (the catalog of keys and the rights of the logged user).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class IPermissao {
public:
    virtual ~IPermissao() = default;
    virtual std::string GetChave() const = 0;
    virtual std::string GetDescricao() const = 0;
    virtual std::int32_t GetDireitos() const = 0;
    virtual void SetDireitos(std::int32_t direitos) = 0;
    // A new, independent permission with the same key, description and rights.
    virtual std::shared_ptr<IPermissao> Clone() const = 0;
    virtual bool PodeAcessar() const = 0;
    virtual bool PodeAlterar() const = 0;
    virtual bool PodeConsultar() const = 0;
    virtual bool PodeExcluir() const = 0;
    virtual bool PodeIncluir() const = 0;
    virtual bool PodeImprimir() const = 0;
};

class TPermissao : public IPermissao {
public:
    // Rights bits of the mask.
    static constexpr std::int32_t FlagIncluir() { return 1; }
    static constexpr std::int32_t FlagAlterar() { return 2; }
    static constexpr std::int32_t FlagExcluir() { return 4; }
    static constexpr std::int32_t FlagConsultar() { return 8; }
    static constexpr std::int32_t FlagImprimir() { return 16; }
    static constexpr std::int32_t FlagAcessar() { return 32; }

    TPermissao(std::string chave, std::string descricao, std::int32_t direitos);
    static std::shared_ptr<IPermissao> Create(std::string chave, std::string descricao, std::int32_t direitos);

    std::string GetChave() const override { return chave_; }
    std::string GetDescricao() const override { return descricao_; }
    std::int32_t GetDireitos() const override { return direitos_.load(); }
    void SetDireitos(std::int32_t direitos) override { direitos_.store(direitos); }
    std::shared_ptr<IPermissao> Clone() const override;
    bool PodeAcessar() const override { return Tem(FlagAcessar()); }
    bool PodeAlterar() const override { return Tem(FlagAlterar()); }
    bool PodeConsultar() const override { return Tem(FlagConsultar()); }
    bool PodeExcluir() const override { return Tem(FlagExcluir()); }
    bool PodeIncluir() const override { return Tem(FlagIncluir()); }
    bool PodeImprimir() const override { return Tem(FlagImprimir()); }

private:
    bool Tem(std::int32_t flag) const { return (direitos_.load() & flag) != 0; }

    const std::string chave_;
    const std::string descricao_;
    std::atomic<std::int32_t> direitos_;
};

// An ordered list of permissions; each operation holds the list's lock.
// Duplicates are accepted and the first entry of a key is the one found;
// keys are compared exactly (case counts).
class TPermissoes {
public:
    TPermissoes() = default;
    TPermissoes(const TPermissoes&) = delete;
    TPermissoes& operator=(const TPermissoes&) = delete;

    // Appends; returns the index.
    int Add(std::shared_ptr<IPermissao> permissao);
    // Raises EArgumentoInvalido for an index out of range.
    std::shared_ptr<IPermissao> GetItem(int index) const;
    int Count() const;
    void Clear();
    // The first entry with the key; none when absent.
    std::shared_ptr<IPermissao> Find(std::string_view chave) const;

    // Whether the key is in the list with the access bit (32).
    bool HasPermission(std::string_view chave) const;
    bool PodeAlterar(std::string_view chave) const;
    bool PodeConsultar(std::string_view chave) const;
    bool PodeExcluir(std::string_view chave) const;
    bool PodeIncluir(std::string_view chave) const;

    // The same tests on a given list; no list means no right.
    static bool PodeAlterar(const TPermissoes* lista, std::string_view chave);
    static bool PodeConsultar(const TPermissoes* lista, std::string_view chave);
    static bool PodeExcluir(const TPermissoes* lista, std::string_view chave);
    static bool PodeIncluir(const TPermissoes* lista, std::string_view chave);

private:
    bool Tem(std::string_view chave, std::int32_t flag) const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<IPermissao>> items_;
};

// Whether the list holds the key with its access bit; no list means no right.
bool HasPermission(const TPermissoes* lista, std::string_view chave);
bool HasPermission(const TPermissoes& lista, std::string_view chave);

}  // namespace core
