#include "uDocumentoPedido.h"

#include <algorithm>
#include <cmath>

namespace roderad {

namespace {

template <typename T>
void ConfirmarLinhas(std::vector<TLinha<T>>& linhas) {
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(), [](const TLinha<T>& l) { return l.Excluida(); }),
                 linhas.end());
    for (auto& l : linhas) {
        l.original = l.atual;
        l.estado = TEstadoLinha::Inalterada;
    }
}

template <typename T>
void Excluir(std::vector<TLinha<T>>& linhas, typename std::vector<TLinha<T>>::iterator it) {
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
    DescartarCabecalho();
    DescartarLinhas(itens_);
    DescartarLinhas(parcelas_);
    DescartarLinhas(unificados_);
}

void TDocumentoPedido::EditarCabecalho() {
    cabecalhoEmEdicao_ = true;
    cabecalho_.MarcarAlterada();
}

void TDocumentoPedido::Novo(const TPedidoCabecalho& cabecalho) {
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

TDocumentoPedido::TLinhaItem* TDocumentoPedido::LocalizarItem(std::int32_t itemId) {
    for (auto& l : itens_)
        if (!l.Excluida() && l.atual.ITEM_ID == itemId) return &l;
    return nullptr;
}

TDocumentoPedido::TLinhaItem* TDocumentoPedido::LocalizarItemProduto(const std::string& produto, int modo) {
    for (auto& l : itens_) {
        if (l.Excluida() || l.atual.PRODUTO_ID != produto) continue;
        if (modo == 0 || (modo == 1 && l.atual.STATUS == "E") || (modo == 2 && l.atual.STATUS == "C")) return &l;
    }
    return nullptr;
}

double TDocumentoPedido::QtdeLancadaProduto(const std::string& produto) const {
    long double soma = 0;
    for (const auto& l : itens_)
        if (!l.Excluida() && l.atual.PRODUTO_ID == produto && l.atual.STATUS == "E") soma += l.atual.QTDE;
    return static_cast<double>(soma);
}

std::int32_t TDocumentoPedido::MaiorItemId() const {
    std::int32_t maior = 0;
    for (const auto& l : itens_)
        if (!l.Excluida()) maior = std::max(maior, l.atual.ITEM_ID);
    return maior;
}

TDocumentoPedido::TLinhaItem& TDocumentoPedido::AdicionarItem(const TItemPedidoLinha& item) {
    itens_.push_back(TLinhaItem{item, std::nullopt, TEstadoLinha::Inserida});
    return itens_.back();
}

void TDocumentoPedido::ExcluirItem(std::int32_t itemId) {
    for (auto it = itens_.begin(); it != itens_.end(); ++it)
        if (!it->Excluida() && it->atual.ITEM_ID == itemId) {
            Excluir(itens_, it);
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
    const bool cabecalho = cabecalho_.estado == TEstadoLinha::Inserida ||
                           (cabecalho_.estado != TEstadoLinha::Inalterada &&
                            (!cabecalho_.original || !(cabecalho_.atual == *cabecalho_.original)));
    return cabecalho || AlgumaAlterada(itens_) || AlgumaAlterada(parcelas_) || AlgumaAlterada(unificados_);
}

bool TDocumentoPedido::DescartarCabecalho() {
    if (!cabecalho_.original) return false;
    cabecalho_.atual = *cabecalho_.original;
    cabecalho_.estado = TEstadoLinha::Inalterada;
    return true;
}

}  // namespace roderad
