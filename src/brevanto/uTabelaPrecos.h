#pragma once
// The price list of one product: the prices the stored procedure
// sp_get_precos_produto gives for a product code, read on the database and
// transaction the list was made with.
#include <memory>
#include <string>

namespace db {
class Database;
class Transaction;
class Statement;
}  // namespace db

namespace brevanto {

class ITabelaPrecos {
public:
    virtual ~ITabelaPrecos() = default;
    virtual double GetPrecoVenda() = 0;
    virtual double GetPrecoVendaLiq() = 0;
    virtual double GetPrecoA() = 0;
    virtual double GetPrecoB() = 0;
    virtual double GetPrecoAtacadoAP() = 0;
    virtual double GetPrecoAtacadoAV() = 0;
    // The product has a price table of its own (Null reads as false).
    virtual bool GetETabela() = 0;
    // Runs the procedure for the product; true when it returned a row (the
    // getters read 0 and false otherwise).
    virtual bool SetProduto(const std::string& codigo) = 0;
};

class TTabelaPrecos final : public ITabelaPrecos {
public:
    // "select * from sp_get_precos_produto(:acodproduto) t", prepared on the
    // database and transaction (both must outlive the list).
    TTabelaPrecos(db::Database& database, db::Transaction& transaction);
    ~TTabelaPrecos() override;
    TTabelaPrecos(const TTabelaPrecos&) = delete;
    TTabelaPrecos& operator=(const TTabelaPrecos&) = delete;

    double GetPrecoVenda() override { return precos_[0]; }
    double GetPrecoVendaLiq() override { return precos_[1]; }
    double GetPrecoA() override { return precos_[2]; }
    double GetPrecoB() override { return precos_[3]; }
    double GetPrecoAtacadoAP() override { return precos_[4]; }
    double GetPrecoAtacadoAV() override { return precos_[5]; }
    bool GetETabela() override { return eTabela_; }
    // The row is read at once and the cursor closed, so the prices stay
    // readable after the transaction ends.
    bool SetProduto(const std::string& codigo) override;

private:
    std::unique_ptr<db::Statement> st_;
    double precos_[6] = {};
    bool eTabela_ = false;
};

}  // namespace brevanto
