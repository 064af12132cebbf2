# The sources each compiled alone in a batched build (see CMakeLists.txt), by target.
function(syt_unity_alone target)
  if(TARGET ${target})
    foreach(f ${ARGN})
      set_property(SOURCE ${PROJECT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

syt_unity_alone(syt_core
  src/core/data/billsums.cpp
  src/core/data/release.cpp
  src/core/masterdata/employees.cpp
  src/core/masterdata/goodslist.cpp
  src/core/masterdata/partners.cpp
  src/core/stock/stockstatus.cpp
  src/core/reports/goods_reports.cpp
  src/core/reports/member_reports.cpp
  src/core/reports/price_adjust_reports.cpp
  src/core/reports/purchase_reports.cpp
  src/core/reports/retail_reports.cpp
  src/core/reports/sales_reports.cpp
  src/core/reports/stock_reports.cpp)

syt_unity_alone(syt_ui_masterdata src/ui/masterdata/f_store_fb.cpp)
syt_unity_alone(syt_ui_admin src/ui/admin/f_ygkq.cpp)

syt_unity_alone(test_core_admin tests/core/admin/transfer_test.cpp)
syt_unity_alone(test_core_documents tests/core/documents/negative_money_test.cpp)
syt_unity_alone(test_core_login tests/core/login/migrations_at_once_test.cpp)
syt_unity_alone(test_core_pos tests/core/pos/retail_return_test.cpp)
syt_unity_alone(test_core_reports tests/core/reports/purchase_reports_test.cpp tests/core/reports/sales_reports_test.cpp)
syt_unity_alone(test_core_stock
  tests/core/stock/otherstock_test.cpp
  tests/core/stock/sequence_test.cpp
  tests/core/stock/stocktaking_test.cpp
  tests/core/stock/transfer_test.cpp)
syt_unity_alone(test_ui_admin tests/ui/admin/schedule_screens_test.cpp)
syt_unity_alone(test_ui_documents tests/ui/documents/document_screen_test.cpp)
syt_unity_alone(test_ui_kit tests/ui/kit/report_print_test.cpp)
syt_unity_alone(test_ui_pos tests/ui/pos/till_screen_test.cpp)
syt_unity_alone(test_ui_reports tests/ui/reports/stock_reports_ui_test.cpp)
