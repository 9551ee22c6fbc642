/*
 * Keeps a list of keyed rights masks and answers whether a key carries a given right. The
 * yes-or-no tests on the list go through Tem, which finds the entry by key and then tests one bit
 * of its mask. The list's mutex guards the vector alone; each mask is an atomic inside its entry,
 * so rights can change while the list is being read.
 */
#include "uPermissoes.h"

#include "rtl/Format.h"
#include "uExceptions.h"

namespace core {

TPermissao::TPermissao(std::string chave, std::string descricao, std::int32_t direitos)
    : chave_(std::move(chave)), descricao_(std::move(descricao)), direitos_(direitos) {}

std::shared_ptr<IPermissao> TPermissao::Create(std::string chave, std::string descricao, std::int32_t direitos) {
    return std::make_shared<TPermissao>(std::move(chave), std::move(descricao), direitos);
}

// The mask is read once here, so a later SetDireitos on either object does not reach the other.
std::shared_ptr<IPermissao> TPermissao::Clone() const { return Create(chave_, descricao_, direitos_.load()); }

int TPermissoes::Add(std::shared_ptr<IPermissao> permissao) {
    std::lock_guard lk(mutex_);
    items_.push_back(std::move(permissao));
    return static_cast<int>(items_.size()) - 1;
}

std::shared_ptr<IPermissao> TPermissoes::GetItem(int index) const {
    std::lock_guard lk(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
        throw EArgumentoInvalido(rtl::Format("List index out of bounds (%d)", index));
    }
    // The caller shares the stored entry, so changing its rights changes what the list answers.
    return items_[static_cast<std::size_t>(index)];
}

int TPermissoes::Count() const {
    std::lock_guard lk(mutex_);
    return static_cast<int>(items_.size());
}

void TPermissoes::Clear() {
    std::lock_guard lk(mutex_);
    items_.clear();
}

std::shared_ptr<IPermissao> TPermissoes::Find(std::string_view chave) const {
    std::lock_guard lk(mutex_);
    for (const auto& p : items_) {
        // Add accepts a null pointer, so empty entries are skipped here.
        if (p && p->GetChave() == chave) return p;
    }
    return nullptr;
}

bool TPermissoes::Tem(std::string_view chave, std::int32_t flag) const {
    // Find has released the lock by the time the mask is read, and the shared pointer keeps the
    // entry alive even if Clear runs in between. Taking the mutex here as well would deadlock,
    // since it is not recursive.
    const auto p = Find(chave);
    // With a mask of 10 (8 + 2), PodeAlterar sees 10 & 2 = 2 and allows, while PodeExcluir sees 10
    // & 4 = 0 and refuses.
    return p && (p->GetDireitos() & flag) != 0;
}

bool TPermissoes::HasPermission(std::string_view chave) const { return Tem(chave, TPermissao::FlagAcessar()); }
bool TPermissoes::PodeAlterar(std::string_view chave) const { return Tem(chave, TPermissao::FlagAlterar()); }
bool TPermissoes::PodeConsultar(std::string_view chave) const { return Tem(chave, TPermissao::FlagConsultar()); }
bool TPermissoes::PodeExcluir(std::string_view chave) const { return Tem(chave, TPermissao::FlagExcluir()); }
bool TPermissoes::PodeIncluir(std::string_view chave) const { return Tem(chave, TPermissao::FlagIncluir()); }

bool TPermissoes::PodeAlterar(const TPermissoes* lista, std::string_view chave) {
    return lista && lista->PodeAlterar(chave);
}
bool TPermissoes::PodeConsultar(const TPermissoes* lista, std::string_view chave) {
    return lista && lista->PodeConsultar(chave);
}
bool TPermissoes::PodeExcluir(const TPermissoes* lista, std::string_view chave) {
    return lista && lista->PodeExcluir(chave);
}
bool TPermissoes::PodeIncluir(const TPermissoes* lista, std::string_view chave) {
    return lista && lista->PodeIncluir(chave);
}

bool HasPermission(const TPermissoes* lista, std::string_view chave) { return lista && lista->HasPermission(chave); }
bool HasPermission(const TPermissoes& lista, std::string_view chave) { return lista.HasPermission(chave); }

}  // namespace core
