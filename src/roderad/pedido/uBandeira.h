#pragma once
// A flag of the order window set for one scope: set when the guard is made,
// cleared when it goes, also when the work in between fails. Used for the
// window fields that make posting an item skip its per-item work while a
// batch runs (loading a quote, copying a column to every item, merging).
namespace roderad {

class TBandeira {
public:
    explicit TBandeira(bool& bandeira) : bandeira_(bandeira) { bandeira_ = true; }
    ~TBandeira() { bandeira_ = false; }
    TBandeira(const TBandeira&) = delete;
    TBandeira& operator=(const TBandeira&) = delete;

private:
    bool& bandeira_;
};

}  // namespace roderad
