/*
 * Keeps an order in memory as rows that pair current values with the last stored ones and a change
 * state. Loading fills both sides, adding a row leaves the stored side empty, confirming a save
 * moves the current values over, and discarding copies them back. The local templates do this for
 * the three detail lists, while the header is handled on its own and also has an edit flag.
 * Pointers and references into the lists last only until rows are added or removed.
 */
#include "uDocumentoPedido.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace roderad {

namespace {

// The same value to the bit (a double's sign of zero and NaN included), so
// that a row found the same keeps exactly the original it would have been given.
bool Mesmo(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool Mesmo(std::int32_t a, std::int32_t b) { return a == b; }
bool Mesmo(const std::string& a, const std::string& b) { return a == b; }
// Two empty values are the same and an empty one differs from any filled one, zero included. The
// plain overloads must stay above this template, or its inner call would not find them for
// built-in types and strings.
template <typename T>
bool Mesmo(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || Mesmo(*a, *b));
}

// Every member of two item rows (the binding below names them all: a member
// added to the row and not compared here does not compile).
bool MesmaLinha(const TItemPedidoLinha& x, const TItemPedidoLinha& y) {
    // The names bind by reference in declaration order, so nothing is copied. The compiler checks
    // only their number: a new member also needs its own comparison in the chain below.
    const auto& [a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
                 a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41,
                 a42, a43, a44] = x;
    const auto& [b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16, b17, b18, b19, b20, b21,
                 b22, b23, b24, b25, b26, b27, b28, b29, b30, b31, b32, b33, b34, b35, b36, b37, b38, b39, b40, b41,
                 b42, b43, b44] = y;
    return Mesmo(a0, b0) && Mesmo(a1, b1) && Mesmo(a2, b2) && Mesmo(a3, b3) && Mesmo(a4, b4) && Mesmo(a5, b5) &&
           Mesmo(a6, b6) && Mesmo(a7, b7) && Mesmo(a8, b8) && Mesmo(a9, b9) && Mesmo(a10, b10) && Mesmo(a11, b11) &&
           Mesmo(a12, b12) && Mesmo(a13, b13) && Mesmo(a14, b14) && Mesmo(a15, b15) && Mesmo(a16, b16) &&
           Mesmo(a17, b17) && Mesmo(a18, b18) && Mesmo(a19, b19) && Mesmo(a20, b20) && Mesmo(a21, b21) &&
           Mesmo(a22, b22) && Mesmo(a23, b23) && Mesmo(a24, b24) && Mesmo(a25, b25) && Mesmo(a26, b26) &&
           Mesmo(a27, b27) && Mesmo(a28, b28) && Mesmo(a29, b29) && Mesmo(a30, b30) && Mesmo(a31, b31) &&
           Mesmo(a32, b32) && Mesmo(a33, b33) && Mesmo(a34, b34) && Mesmo(a35, b35) && Mesmo(a36, b36) &&
           Mesmo(a37, b37) && Mesmo(a38, b38) && Mesmo(a39, b39) && Mesmo(a40, b40) && Mesmo(a41, b41) &&
           Mesmo(a42, b42) && Mesmo(a43, b43) && Mesmo(a44, b44);
}

// The values a confirmed row keeps as its original: its current ones. An
// item row already holding them is left as it is (copying 45 members of each
// of an order's rows at every save).
template <typename T>
void Confirmar(TLinha<T>& l) {
    l.original = l.atual;
}
// Overload resolution prefers this plain function to the template for item rows; instalments and
// merged orders take the unconditional copy.
void Confirmar(TLinha<TItemPedidoLinha>& l) {
    if (!l.original || !MesmaLinha(*l.original, l.atual)) l.original = l.atual;
}

template <typename T>
void ConfirmarLinhas(std::vector<TLinha<T>>& linhas) {
    // Deleted rows go first, so only surviving rows get a new original. The rows behind them move
    // up: with the second of three deleted, the third becomes the second.
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [](const TLinha<T>& l) { return l.Excluida(); }),
                 linhas.end());
    for (auto& l : linhas) {
        Confirmar(l);
        l.estado = TEstadoLinha::Inalterada;
    }
}

template <typename T>
void Excluir(std::vector<TLinha<T>>& linhas, typename std::vector<TLinha<T>>::iterator it) {
    // An inserted row was never stored, so nothing is left for the save to delete. A stored one
    // has to stay in the list as the record that it must be deleted.
    if (it->estado == TEstadoLinha::Inserida)
        linhas.erase(it);
    else
        it->estado = TEstadoLinha::Excluida;
}

template <typename T>
bool AlgumaAlterada(const std::vector<TLinha<T>>& linhas) {
    return std::any_of(linhas.begin(), linhas.end(),
                       [](const TLinha<T>& l) { return l.estado != TEstadoLinha::Inalterada; });
}

template <typename T>
void DescartarLinhas(std::vector<TLinha<T>>& linhas) {
    // Rows without an original have nothing to go back to, so they leave before the loop below
    // reads the originals. Deleted rows stay and become unchanged again.
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(),
                                [](const TLinha<T>& l) { return l.estado == TEstadoLinha::Inserida || !l.original; }),
                 linhas.end());
    for (auto& l : linhas) {
        l.atual = *l.original;
        l.estado = TEstadoLinha::Inalterada;
    }
}

}  // namespace

void TDocumentoPedido::DescartarPendentes() {
    // The result is ignored on purpose of the flow: a header never stored keeps its values while
    // the detail rows are still discarded. The edit and read-only flags are not touched.
    DescartarCabecalho();
    DescartarLinhas(itens_);
    DescartarLinhas(parcelas_);
    DescartarLinhas(unificados_);
}

void TDocumentoPedido::EditarCabecalho() {
    cabecalhoEmEdicao_ = true;
    // The state becomes modified before any value differs, which is why AlteracoesPendentes also
    // compares the values. A new header stays inserted.
    cabecalho_.MarcarAlterada();
}

void TDocumentoPedido::Novo(const TPedidoCabecalho& cabecalho) {
    // Without an original the header cannot be discarded until the first ConfirmarGravacao gives
    // it one.
    cabecalho_ = TLinha<TPedidoCabecalho>{cabecalho, std::nullopt, TEstadoLinha::Inserida};
    itens_.clear();
    parcelas_.clear();
    unificados_.clear();
    cabecalhoEmEdicao_ = true;
    somenteLeitura_ = false;
}

void TDocumentoPedido::Carregar(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                                const std::vector<TParcelaPedido>& parcelas,
                                const std::vector<TPedidoUnificado>& unificados) {
    // Each row is copied twice, as current and as original, so later edits leave the old values
    // intact. The read-only flag is not reset here, unlike in Novo: it keeps what
    // SetSomenteLeitura last gave it.
    cabecalho_ = TLinha<TPedidoCabecalho>{cabecalho, cabecalho, TEstadoLinha::Inalterada};
    itens_.clear();
    itens_.reserve(itens.size());
    for (const auto& i : itens) itens_.push_back(TLinhaItem{i, i, TEstadoLinha::Inalterada});
    parcelas_.clear();
    for (const auto& p : parcelas) parcelas_.push_back(TLinhaParcela{p, p, TEstadoLinha::Inalterada});
    unificados_.clear();
    for (const auto& u : unificados) unificados_.push_back(TLinhaUnificado{u, u, TEstadoLinha::Inalterada});
    cabecalhoEmEdicao_ = false;
}

// Call it only once the save has succeeded: it drops the deleted rows and overwrites the old
// values, so neither a retry nor a discard could recover them. The header's edit flag stays as it
// was.
void TDocumentoPedido::ConfirmarGravacao() {
    cabecalho_.original = cabecalho_.atual;
    cabecalho_.estado = TEstadoLinha::Inalterada;
    ConfirmarLinhas(itens_);
    ConfirmarLinhas(parcelas_);
    ConfirmarLinhas(unificados_);
}

int TDocumentoPedido::QtdeItens() const {
    return static_cast<int>(
        std::count_if(itens_.begin(), itens_.end(), [](const TLinhaItem& l) { return !l.Excluida(); }));
}

// A deleted row is skipped even when its number matches, so a number used again finds the live
// row. The pointer leads into the list and must not be kept across an insertion or a save.
TDocumentoPedido::TLinhaItem* TDocumentoPedido::LocalizarItem(std::int32_t itemId) {
    for (auto& l : itens_)
        if (!l.Excluida() && l.atual.ITEM_ID == itemId) return &l;
    return nullptr;
}

TDocumentoPedido::TLinhaItem* TDocumentoPedido::LocalizarItemProduto(const std::string& produto, int modo) {
    for (auto& l : itens_) {
        if (l.Excluida() || l.atual.PRODUTO_ID != produto) continue;
        // Any mode other than 0, 1 or 2 matches no row and gives null.
        if (modo == 0 || (modo == 1 && l.atual.STATUS == "E") || (modo == 2 && l.atual.STATUS == "C")) return &l;
    }
    return nullptr;
}

double TDocumentoPedido::QtdeLancadaProduto(const std::string& produto) const {
    // Summed in long double, which where it is wider than double keeps rounding errors from
    // building up. Rows of 2 and 3 with "E" and one of 4 with "C" give 5.
    long double soma = 0;
    for (const auto& l : itens_)
        if (!l.Excluida() && l.atual.PRODUTO_ID == produto && l.atual.STATUS == "E") soma += l.atual.QTDE;
    return static_cast<double>(soma);
}

// Deleted rows do not count: rows 1 and 2 with a deleted 3 give 2, so the next number up can equal
// that of a row still waiting to be deleted by the save.
std::int32_t TDocumentoPedido::MaiorItemId() const {
    std::int32_t maior = 0;
    for (const auto& l : itens_)
        if (!l.Excluida()) maior = std::max(maior, l.atual.ITEM_ID);
    return maior;
}

TDocumentoPedido::TLinhaItem& TDocumentoPedido::AdicionarItem(const TItemPedidoLinha& item) {
    // The number is not checked for duplicates; lookups return the first live match. The returned
    // reference ends with the next insertion, which may move the list.
    itens_.push_back(TLinhaItem{item, std::nullopt, TEstadoLinha::Inserida});
    return itens_.back();
}

void TDocumentoPedido::ExcluirItem(std::int32_t itemId) {
    for (auto it = itens_.begin(); it != itens_.end(); ++it)
        if (!it->Excluida() && it->atual.ITEM_ID == itemId) {
            Excluir(itens_, it);
            // Leaving at once is required, since erasing an inserted row invalidates the iterator.
            // An unknown number changes nothing.
            return;
        }
}

int TDocumentoPedido::QtdeParcelas() const {
    return static_cast<int>(
        std::count_if(parcelas_.begin(), parcelas_.end(), [](const TLinhaParcela& l) { return !l.Excluida(); }));
}

TDocumentoPedido::TLinhaParcela& TDocumentoPedido::AdicionarParcela(const TParcelaPedido& parcela) {
    parcelas_.push_back(TLinhaParcela{parcela, std::nullopt, TEstadoLinha::Inserida});
    return parcelas_.back();
}

void TDocumentoPedido::ExcluirParcelas() {
    // The loop advances by hand because erasing yields the next position. A stored instalment
    // followed by an inserted one ends as one row marked deleted and the other gone.
    for (auto it = parcelas_.begin(); it != parcelas_.end();) {
        if (it->Excluida()) {
            ++it;
            continue;
        }
        if (it->estado == TEstadoLinha::Inserida) {
            it = parcelas_.erase(it);
        } else {
            it->estado = TEstadoLinha::Excluida;
            ++it;
        }
    }
}

bool TDocumentoPedido::AlteracoesPendentes() const {
    // The header's values are compared only when its state is not unchanged, so an edit made
    // through Cabecalho() counts only after EditarCabecalho. A header opened for editing and left
    // the same is not pending, whereas a detail row counts by its state alone, even with its old
    // values back.
    const bool cabecalho = cabecalho_.estado == TEstadoLinha::Inserida ||
                           (cabecalho_.estado != TEstadoLinha::Inalterada &&
                            (!cabecalho_.original || !(cabecalho_.atual == *cabecalho_.original)));
    return cabecalho || AlgumaAlterada(itens_) || AlgumaAlterada(parcelas_) || AlgumaAlterada(unificados_);
}

bool TDocumentoPedido::DescartarCabecalho() {
    // False tells the caller that the header has no stored values, as after Novo, and keeps what
    // was typed.
    if (!cabecalho_.original) return false;
    cabecalho_.atual = *cabecalho_.original;
    cabecalho_.estado = TEstadoLinha::Inalterada;
    return true;
}

}  // namespace roderad
