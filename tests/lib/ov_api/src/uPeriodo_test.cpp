/*
 * Checks how a period describes itself and that its two sets of accessor names work on the same
 * pair of dates. Each end is a Variant that may be null.
 */
#include "ov_api/uPeriodo.h"

#include <gtest/gtest.h>

#include "rtl/DateTime.h"

namespace {

using namespace core;

TEST(uPeriodo, Descricao) {
    const rtl::Variant maio = rtl::Variant::FromDate(rtl::EncodeDate(2024, 5, 1));
    // The time of 23:59 must neither show in the description nor push the day on to 01/07.
    const rtl::Variant junho = rtl::Variant::FromDate(rtl::EncodeDateTime(2024, 6, 30, 23, 59, 0, 0));
    EXPECT_EQ(TPeriodo::Create(maio, rtl::Variant::Null())->GetDescricao(), "Periodo de 01/05/2024 a (?)");
    EXPECT_EQ(TPeriodo::Create(maio, junho)->GetDescricao(), "Periodo de 01/05/2024 a 30/06/2024");
    EXPECT_EQ(TPeriodo::Create(rtl::Variant::Null(), rtl::Variant::Null())->GetDescricao(), "Periodo de (?) a (?)");
}

TEST(uPeriodo, BothAccessorNamesReachTheSameEnds) {
    auto p = TPeriodo::Create(rtl::Variant::Null(), rtl::Variant::Null());
    // Each end is written under one name and read under the other, so separate storage would show
    // up here.
    p->SetDataInicial(rtl::Variant::FromDate(rtl::EncodeDate(2024, 1, 2)));
    p->SetFim(rtl::Variant::FromDate(rtl::EncodeDate(2024, 1, 3)));
    EXPECT_EQ(p->GetInicio(), p->GetDataInicial());
    EXPECT_EQ(p->GetDataFinal().AsDateTime(), rtl::EncodeDate(2024, 1, 3));
    EXPECT_EQ(p->GetDescricao(), "Periodo de 02/01/2024 a 03/01/2024");
}

}  // namespace
