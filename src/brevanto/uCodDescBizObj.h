#pragma once
// TCodDescBizObj: the business-object base of code-and-description tables.
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TCodDescBizObj : public TDataSetBizObj {
public:
    using TDataSetBizObj::TDataSetBizObj;

    // The text column "ADESCRICAO" of DataSet().
    virtual void SetDescricao(const std::string& valor);
    virtual std::string GetDescricao();
};

}  // namespace brevanto
