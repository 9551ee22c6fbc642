// Work on a transaction kept open (the list's and the cancellation's default
// transaction): committed keeping its context, or rolled back keeping it when
// the scope is left without the commit.
#pragma once

#include "db/Firebird.h"

namespace roderad {

class TTrabalhoRetendo {
public:
    explicit TTrabalhoRetendo(db::Transaction& tx) : tx_(tx) {
        if (!tx_.InTransaction()) tx_.Start();
    }
    ~TTrabalhoRetendo() {
        if (feito_) return;
        try {
            if (tx_.InTransaction()) tx_.RollbackRetaining();
        } catch (...) {  // the first error is the one that matters
        }
    }
    TTrabalhoRetendo(const TTrabalhoRetendo&) = delete;
    TTrabalhoRetendo& operator=(const TTrabalhoRetendo&) = delete;
    void Commit() {
        tx_.CommitRetaining();
        feito_ = true;
    }

private:
    db::Transaction& tx_;
    bool feito_ = false;
};

}  // namespace roderad
