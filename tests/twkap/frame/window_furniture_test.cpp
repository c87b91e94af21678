/*
 * Checks the window settings handed out by FurnitureFor, HelpTopicFor and AllWindowFurniture. Two
 * tests probe chosen windows and edge cases by hand. The constant tables after them restate the
 * expected settings one property at a time, and a third test joins those tables by procedure name
 * and compares the result with the stored record. kHelp drives that join: it lists the windows,
 * while a name absent from one of the other tables stands for that property's default. A last test
 * keeps four field names out of the remembered entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "twkap/frame/window_furniture.h"

namespace twkap {
namespace {

// Follows one well-filled record through the lookup, then tries names that must not be found.
// Besides the table test's checks it covers editMenu, dateEntries, a lookup in another letter case
// and the result for an unknown name.
TEST(WindowFurniture, LooksUpWindowsByProcedureName) {
  // The name is passed in lower case on purpose: the record is stored as UpdateAPVendor, so this
  // lookup succeeds only if FurnitureFor ignores letter case.
  const WindowFurniture* v = FurnitureFor("updateapvendor");
  // An ASSERT rather than an EXPECT, because the lines below read through v; on a null result the
  // test has to end here.
  ASSERT_NE(v, nullptr);
  // The record gives back its own spelling, not the one the caller used: "updateapvendor" goes in
  // and "UpdateAPVendor" comes out. The table test relies on this, since it matches w.procedure
  // against its keys with exact case.
  EXPECT_EQ(v->procedure, "UpdateAPVendor");
  // A topic is a page path with an optional part after "#" that names a place in the page. The
  // whole string is compared, so a renamed anchor fails here just as a renamed page does.
  EXPECT_EQ(v->helpTopic, "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen");
  EXPECT_TRUE(v->commitOnOk);
  // Agrees with the UpdateAPVendor row in kHistory. The same value is written in both places, so a
  // change to this window's key needs both edited.
  EXPECT_EQ(v->historyKey, HistoryKey::Grave);
  EXPECT_EQ(v->emptyCase, CaseRule::Entry);
  // -1 is not the same as having no limit: a window without size limits has 0 here, as the
  // maxWidth check in the table test shows.
  EXPECT_EQ(v->maxWidth, -1);
  // These four are joined in one expectation, so a failure says only that one of them is false.
  // editMenu and dateEntries have no table below, which makes this the place where they are
  // checked.
  EXPECT_TRUE(v->resizer && v->enterNavigation && v->editMenu && v->dateEntries);
  // An unknown name is an ordinary result, reported as a null pointer, so callers can ask about a
  // name without knowing beforehand whether it has furniture.
  EXPECT_EQ(FurnitureFor("NoSuchWindow"), nullptr);
  // the help page of a furnished window, of a window with help alone, of none
  EXPECT_EQ(HelpTopicFor("UpdateAPVendor"), "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen");
  // UpdateVendorNote has no row in kHelp, and the table test rejects a listed window that kHelp
  // lacks. For both tests to pass, HelpTopicFor has to answer for this name although
  // AllWindowFurniture does not list it.
  EXPECT_EQ(HelpTopicFor("UpdateVendorNote"), "html/AP_Vendors.htm#vendor_note");
  EXPECT_EQ(HelpTopicFor("NoSuchWindow"), "");
  // the suite's window globals are settings, not windows
  for (const char* global : {"StartX", "StartY", "OpenMax", "MaxHeight", "PreserveWindowLocations"})
    EXPECT_EQ(FurnitureFor(global), nullptr) << global;
}

// Picks windows whose values depart from the common pattern, so that a mix-up between neighbouring
// settings shows up under a readable name. The pointers are used straight after the lookup, so the
// names chosen here must be ones that have a furniture record.
TEST(WindowFurniture, PerWindowValues) {
  const auto* remit = FurnitureFor("UpdateRemitTo");
  EXPECT_EQ(remit->helpTopic, "html/AP_Vendors.htm#remit_to_address");
  // UpdateRemitTo is the one row in kCases with CaseRule::Cap; the others there use Entry or Def.
  // Without this window the Cap value would go unchecked.
  EXPECT_EQ(remit->emptyCase, CaseRule::Cap);
  // Not saving a position also settles placedAtStart, which the table test expects to be false for
  // a window outside kSavesPosition.
  EXPECT_FALSE(remit->savesPosition);
  const auto* deact = FurnitureFor("DeactivateVendors");
  // fontOverride has no expectation table, so this line is its only check. A window that gains or
  // loses the override needs a line of its own here if that is to be noticed.
  EXPECT_FALSE(deact->fontOverride);
  // The usual combination for a large list window: it is in kFullHeight and kSavesPosition and not
  // in kNotPlacedAtStart, so all three flags come out true.
  EXPECT_TRUE(deact->fullHeight && deact->savesPosition && deact->placedAtStart);
  EXPECT_EQ(deact->helpTopic, "html/AP_Vendors.htm#deactivate_vendors");
  const auto* hist = FurnitureFor("UpdateAPHist");
  // alwaysRestores and placedAtStart are separate settings, and this window has the first without
  // the second. Print1099Setup is in kAlwaysRestores too, yet it is placed at the start, so
  // neither flag can be worked out from the other.
  EXPECT_TRUE(hist->alwaysRestores);
  // False although UpdateAPHist does save its position: it is named in kNotPlacedAtStart, which
  // overrides the default for windows that save one.
  EXPECT_FALSE(hist->placedAtStart);
  // A positive number is taken as the width itself. Together with the -1 of UpdateAPVendor and the
  // 0 of a window without limits, this covers the three kinds of value maxWidth can hold in these
  // tables.
  EXPECT_EQ(FurnitureFor("BrowseAPBatch")->maxWidth, 2000);
  // Having a navigator is the default, so the exception is the case worth checking by hand.
  // GetBatchNumber is the other window without one.
  EXPECT_FALSE(FurnitureFor("RecalcYTD")->hasNavigator);
  // The leading "?" belongs to the stored name and must be kept. The vector is spelled out with
  // its type inside extra parentheses because the macro would otherwise split its arguments at
  // commas within braces.
  EXPECT_EQ(FurnitureFor("BrowseAPVendor")->rememberedEntries,
            (std::vector<std::string_view>{"?VendorLocator"}));
}

// The furniture of every window, column by column, as the module's windows carry it.
// help topics: every window procedure of the module, "" for none
const std::map<std::string_view, std::string_view> kHelp{
    {"APCheckReprintWindow", "html/AP_Print_Post_Checks.htm#ap_reprint_checks_screen"},
    {"APPaySelect", "html/AP_Select_Invoices.htm"},
    {"APRemakeBankFile", "html/AP_Print_Post_Checks.htm"},
    {"AttachCheckPDFs", ""},
    {"BrowseAPAgingLimits", "html/AP_Posted_Invoice_Analysis.htm"},
    {"BrowseAPAsOfLimits", "html/AP_As_Of_Invoice_Analysis.htm"},
    {"BrowseAPBatch", "html/AP_Invoices.htm"},
    {"BrowseAPCheckRegisterLimits", "html/AP_Check_Register_Listing.htm"},
    {"BrowseAPInvoiceVoid", "html/AP_Auto_Invoice_Voiding.htm"},
    {"BrowseAPProofLimits", "html/AP_Invoice_Proof_Listing.htm"},
    {"BrowseAPSubLimits", "html/AP_Subcontract_Report.htm"},
    {"BrowseAPSubRev", "html/AP_Subcontract_Review.htm"},
    {"BrowseAPTaxReportLimits", "html/AP_Sales_Tax_Report.htm"},
    {"BrowseAPTemp", "html/AP_Cash_Requirements.htm"},
    {"BrowseAPVendor", "html/AP_Vendors.htm"},
    {"BrowseAPVendorAlias", "html/AP_Vendors.htm#select_a_vendor"},
    {"BrowseAPVendorListLimits", "html/AP_Vendor_Lists.htm"},
    {"BrowseAPVoid", "html/AP_Check_Voiding.htm"},
    {"BrowseErrQue", ""},
    {"BrowseErrQuePO", "html/PO_Import_Purchase_Orders.htm#errors_were_encountered"},
    {"BrowseGSTPSTLimits", "html/AP_Print_GST_PST.htm"},
    {"BrowsePOListLimits", "html/PO_Purchase_Order_Listing.htm"},
    {"BrowsePOMaster", "html/PO_Enter_Purchase_Orders.htm"},
    {"BrowsePOMasterNew", "html/PO_Enter_Purchase_Orders.htm#sortable_purchase_orders"},
    {"BrowsePOReconcile", "html/PO_Reconcile_Purchase_Orders.htm"},
    {"BrowsePriorityQ", "html/PO_Enter_Purchase_Orders.htm#higher_priority_vendors"},
    {"ChangeRemitToLocation", "html/AP_Invoices.htm#remit_to_location"},
    {"CheckingAccountSetup", "html/AP_Print_Post_Checks.htm#checking_accounts"},
    {"CheckOptions", "html/AP_Print_Post_Checks.htm"},
    {"ConfirmBlankPO", "html/PO_Enter_Purchase_Orders.htm#print_blank_po"},
    {"DateChangeLimits", "html/AP_Invoices.htm#invoice_date_change"},
    {"DeactivateVendors", "html/AP_Vendors.htm#deactivate_vendors"},
    {"DuplicatePO", "html/PO_Enter_Purchase_Orders.htm#duplicate_purchase_order"},
    {"EditSerialNo", "html/AP_Invoices.htm#serial_number"},
    {"EFTPaperWindow", "html/PR_Print_Paychecks.htm#pr_print_checks_button"},
    {"EnterShipToAddress", "html/PO_Enter_Purchase_Orders.htm#shipping_information"},
    {"ExportAPInv", ""},
    {"ExportPO", "html/PO_Import_Purchase_Orders.htm#purchase_order_export"},
    {"FixAPDetail", "html/AP_Subcontract_Report.htm#subcontract_invoice_utility"},
    {"GetBatchNumber", "html/AP_Check_Voiding.htm#supply_batch_number"},
    {"GetBatchNumber2", "html/AP_Check_Voiding.htm#voiding_options"},
    {"GetCoPayee", "html/AP_Invoices.htm#assign_co_payee"},
    {"GetHandcheckInfo", "html/AP_Select_Invoices.htm#hand_payment_information"},
    {"HoldPayment", "html/AP_Vendors.htm#placing_a_payment_hold"},
    {"ImportAPInv", "html/AP_Import_Invoices.htm"},
    {"ImportPOMaster", "html/PO_Import_Purchase_Orders.htm"},
    {"LimitLienDelete", "html/AP_Print_Lien_Waivers.htm#delete_lien_waivers"},
    {"LimitLienWaivers", "html/AP_Print_Lien_Waivers.htm"},
    {"LimitPrintPOs", "html/PO_Generate_Purchase_Orders.htm"},
    {"LookupAPBatch", "html/AP_Invoices.htm#select_an_invoice_batch"},
    {"LookupAPLien", "html/AP_Print_Lien_Waivers.htm#previous_payment"},
    {"MagneticMediaDialog", "html/AP_1099_Forms.htm#electronic_1099"},
    {"OverBudgetWarning", "html/PO_Enter_Purchase_Orders.htm#over_budget"},
    {"PickPOMaster", "html/PO_Enter_Purchase_Orders.htm#purchase_order_lookup"},
    {"PlacePaymentHold", "html/AP_Select_Invoices.htm#placing_a_payment_hold"},
    {"POEmailSelect", "html/PO_Generate_Purchase_Orders.htm#email_recipients"},
    {"Preview1099Int", "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
    {"Preview1099Misc", "html/AP_Vendors.htm#ap_terms_and_misc_tab_preview_1099_form_button"},
    {"Preview1099Nec", "html/AP_1099_Forms.htm#preview_1099_nec"},
    {"Print1099Setup", "html/AP_1099_Forms.htm#ap_print_1099_forms_button"},
    {"PrintAPAgingFM", "html/AP_Posted_Invoice_Analysis.htm#designed_report"},
    {"PrintAPCheckFM", "html/AP_Print_Post_Checks.htm#print_check_form"},
    {"PrintAPLienReleaseFM", "html/AP_Print_Lien_Waivers.htm#designed_release"},
    {"PrintPOListFM", "html/PO_Purchase_Order_Listing.htm#designed_listing"},
    {"PrintPurchaseOrder", "html/PO_Generate_Purchase_Orders.htm#designed_form"},
    {"PrintVendorListFM", "html/AP_Vendor_Lists.htm#designed_list"},
    {"RecalcCommitted", "html/PO_Enter_Purchase_Orders.htm#recalculate_committed_costs"},
    {"RecalcYTD", "html/AP_1099_Forms.htm#recalc_ytd"},
    {"ReconcilePODetail", "html/AP_Invoices.htm#ap_ti_change__button_defined"},
    {"ReconcilePODetail1", "html/PO_Reconcile_Purchase_Orders.htm#receiving_a_line"},
    {"SearchAPVendor", "html/AP_Vendors.htm#search_the_vendor_file"},
    {"SearchPOMaster", "html/PO_Enter_Purchase_Orders.htm#search_the_purchase_order_file"},
    {"SelectTradeSub", "html/AP_Invoices.htm#invoice_type"},
    {"SwapPaperWindow", "html/AP_Print_Post_Checks.htm#swap_paper"},
    {"SwapPaperWindowAP", "html/AP_Print_Post_Checks.htm#switch_to_plain_paper"},
    {"UpdateAPAgingLimits", "html/AP_Posted_Invoice_Analysis.htm#ap_insert_or_change_a_posted_invoice_"},
    {"UpdateAPAsOfLimits", "html/AP_As_Of_Invoice_Analysis.htm#aioa_insert_or_change_an_aoia"},
    {"UpdateAPBatch", "html/KL_Batch_Management.htm#ap_insert_or_change_a_batch_screen"},
    {"UpdateAPCheckRegisterLimits", "html/AP_Check_Register_Listing.htm#ap_insert_or_change_an_ap_check_register_report_screen"},
    {"UpdateAPDetail", "html/AP_Invoices.htm#ap_trade_invoice_insert_invoice_detail_screen"},
    {"UpdateAPDetailImportItem", ""},
    {"UpdateAPHist", "html/AP_1099_Forms.htm#update_ap_hist"},
    {"UpdateAPInv", "html/AP_Invoices.htm#ap_insert_or_change_a_trade_invoice_screen"},
    {"UpdateAPInvImport", "html/AP_Import_Invoices.htm#ap_ii_inserting_or_changing_an_import_source"},
    {"UpdateAPInvImportItem", ""},
    {"UpdateAPInvPmt", "html/AP_Select_Invoices.htm#ap_change_pending_payments_button_screen"},
    {"UpdateAPLien", "html/AP_Print_Lien_Waivers.htm#lien_waiver_form"},
    {"UpdateAPPaymentLimits", "html/AP_Select_Invoices.htm#ap_change_limits__button_screen"},
    {"UpdateAPPaySelect", "html/AP_Select_Invoices.htm#ap_partial_payments_and_more_options_button_screen"},
    {"UpdateAPProofLimits", "html/AP_Invoice_Proof_Listing.htm#ap_insert_or_change_a_proof_listing_screen"},
    {"UpdateAPRetInvoice", "html/AP_Invoices.htm#ap_insert_or_change_a_retention_payment_invoice_screen"},
    {"UpdateAPSubInvoice", "html/AP_Invoices.htm#ap_insert_or_change_a_subcontract_invoice_screen"},
    {"UpdateAPSubLimits", "html/AP_Subcontract_Report.htm#ap_insert_or_change_a_standard_report"},
    {"UpdateAPSubRev", "html/AP_Subcontract_Review.htm#ap_review_button_screen"},
    {"UpdateAPTaxReportLimits", "html/AP_Sales_Tax_Report.htm#InsertChange"},
    {"UpdateAPVendor", "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen"},
    {"UpdateAPVendorListLimits", "html/AP_Vendor_Lists.htm#ap_insert_or_change_a_vendor_list_report_screen"},
    {"UpdateAPVoid", "html/AP_Check_Voiding.htm#ap_change_or_insert_a_voided_check_screen"},
    {"UpdateGSTPSTLimits", "html/AP_Print_GST_PST.htm#gst_pst_format"},
    {"UpdatePaymentDistribution", "html/AP_Select_Invoices.htm#distributing_payment_detail"},
    {"UpdatePODetail", "html/PO_Enter_Purchase_Orders.htm#po_insert_or_change_a_purchase_order_detail_screen"},
    {"UpdatePODetailImportItem", ""},
    {"UpdatePOListLimits", "html/PO_Purchase_Order_Listing.htm#po_insert_or_change_a_po_listing_screen"},
    {"UpdatePOMaster", "html/PO_Enter_Purchase_Orders.htm#po_insert_or_change_a_purchase_order_screen"},
    {"UpdatePOMasterImport", "html/PO_Import_Purchase_Orders.htm#po_ipo_inserting_or_changing_an_import_sour"},
    {"UpdatePOMasterImportItem", "html/PO_Import_Purchase_Orders.htm#changing_an_import_item"},
    {"UpdatePOMasterSaved", "html/PO_Enter_Purchase_Orders.htm#po_insert_or_change_a_purchase_order_screen"},
    {"UpdatePOReconcile", "html/PO_Reconcile_Purchase_Orders.htm#po_reconciling_a_purchase_order"},
    {"UpdatePRDDepVendor", "html/AP_Vendors.htm#eft_settings"},
    {"UpdateRemitTo", "html/AP_Vendors.htm#remit_to_address"},
    {"VendorPreNotification", "html/AP_Select_Invoices.htm#pre_notification_message"},
    {"ViewPaymentIconLegend", "html/AP_Select_Invoices.htm#legend_of_payment_type_icons"},
    {"ViewVendorInfo", "html/AP_Vendors.htm#additional_vendor_information"},
};
// remembered entries: commit on OK, the names in registration order
const std::map<std::string_view, std::pair<bool, std::vector<std::string_view>>> kRemembered{
    {"APPaySelect", {false, {"?StringSearchField"}}},
    {"BrowseAPAgingLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPAsOfLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPCheckRegisterLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPInvoiceVoid", {false, {"?SearchString"}}},
    {"BrowseAPProofLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPSubLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPSubRev", {false, {"?SubLocator"}}},
    {"BrowseAPTaxReportLimits", {false, {"?LOC:Locator"}}},
    {"BrowseAPVendor", {false, {"?VendorLocator"}}},
    {"BrowseAPVendorListLimits", {false, {"?LOC:Locator"}}},
    {"BrowseGSTPSTLimits", {false, {"?LOC:Locator"}}},
    {"BrowsePOListLimits", {false, {"?LOC:Locator"}}},
    {"BrowsePOMaster", {false, {"?POLocator"}}},
    {"BrowsePOMasterNew", {false, {"?POLocator"}}},
    {"BrowsePOReconcile", {false, {"?POLocator"}}},
    {"CheckOptions", {false, {"?AccountField"}}},
    {"ConfirmBlankPO", {false, {"?MOD:AssignedPONumber"}}},
    {"DateChangeLimits", {false, {"?FirstVendor", "?LastVendor"}}},
    {"DuplicatePO", {false, {"?MOD:PONumber"}}},
    {"EditSerialNo", {false, {"?ModSerialNo"}}},
    {"EnterShipToAddress", {false, {"?POM:ShipToAddress1", "?POM:ShipToAddress2", "?POM:ShipToCity", "?POM:ShipToContact", "?POM:ShipToInstructions", "?POM:ShipToName", "?POM:ShipToState", "?POM:ShipToZip", "?POM:ShipVia"}}},
    {"ExportAPInv", {false, {"?ExportFilename"}}},
    {"ExportPO", {false, {"?ExportFilename"}}},
    {"GetBatchNumber2", {false, {"?GLTransDesc"}}},
    {"GetHandcheckInfo", {false, {"?HandCheckAccount", "?HandCheckNumber"}}},
    {"HoldPayment", {false, {"?HoldReason"}}},
    {"LimitLienDelete", {false, {"?JobFrom", "?JobTo"}}},
    {"LimitLienWaivers", {false, {"EIP:LienBrowseJob", "EIP:TagStr", "EIP:APV:VendorName"}}},
    {"LimitPrintPOs", {false, {"?POL:POFrom", "?POL:POTo"}}},
    {"MagneticMediaDialog", {false, {"?ContactEmail", "?ContactName", "?MOD:TargetFilename", "?MOD:TargetFolder"}}},
    {"PickPOMaster", {false, {"?POLocator"}}},
    {"PlacePaymentHold", {false, {"?MOD:HoldReason"}}},
    {"POEmailSelect", {false, {"?eSubject"}}},
    {"Preview1099Int", {true, {"?APH:Box7String"}}},
    {"Preview1099Misc", {true, {"?APH:Box17a", "?APH:Box17b"}}},
    {"Preview1099Nec", {true, {"?APH:Box17a", "?APH:Box17b"}}},
    {"Print1099Setup", {false, {"?APL:LienCPFilename", "?APL:LienUPFilename", "?APL:NameFrom", "?APL:ReportFormat"}}},
    {"ReconcilePODetail", {true, {"EIP:PODS:SerialNo", "?LOC:SerialNo", "?POD:BinID", "?POD:LocationID"}}},
    {"ReconcilePODetail1", {true, {"EIP:PODS:SerialNo", "?LOC:SerialNo", "?POD:BinID", "?POD:LocationID"}}},
    {"SearchAPVendor", {false, {"?SearchText"}}},
    {"SearchPOMaster", {false, {"?SearchText"}}},
    {"UpdateAPAgingLimits", {true, {"?APL:JobFrom", "?APL:JobTo", "?APL:LienCPFilename", "?APL:LienUPFilename", "?APL:NameFrom", "?APL:NameTo", "?APL:ReportTitle"}}},
    {"UpdateAPAsOfLimits", {true, {"?APL:JobFrom", "?APL:JobTo", "?APL:LienCPFilename", "?APL:LienUPFilename", "?APL:ReportTitle"}}},
    {"UpdateAPBatch", {true, {"?APB:CheckingAccount", "?APB:CreditCardAccount", "?APB:Description", "?APB:UserID"}}},
    {"UpdateAPCheckRegisterLimits", {true, {"?GLL:AccountFrom", "?GLL:CheckFrom", "?GLL:CheckTo", "?GLL:ReportTitle"}}},
    {"UpdateAPDetail", {true, {"?APDB:BinID", "?APDB:ChangeOrder", "?APDB:ControlAccount", "?APDB:CostCategory", "?APDB:CostCode", "?APDB:Description:2", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:JobID", "?APDB:LocationID", "?APDB:UnitName", "?SerialNumber"}}},
    {"UpdateAPHist", {true, {}}},
    {"UpdateAPInv", {true, {"?APIB:APAccount", "?APIB:CheckNo", "?APIB:CheckingAccount", "?APIB:Description", "?APIB:DisuptedReason", "?APIB:HoldReason", "?APIB:InvoiceNo", "?APIB:JobID", "?APIB:PurchaseOrderID", "?APIB:PurchaseOrderID:2", "?APIB:Terms"}}},
    {"UpdateAPInvImport", {true, {"?JCL:NameFrom", "?JCL:NameTo", "?JCL:ReportTitle"}}},
    {"UpdateAPInvPmt", {true, {"?APIP:CheckNo", "?APIP:CheckingAccount"}}},
    {"UpdateAPPaymentLimits", {true, {"?APL:JobFrom", "?APL:JobTo"}}},
    {"UpdateAPPaySelect", {true, {"?API:HoldReason"}}},
    {"UpdateAPProofLimits", {true, {"?APL:JobFrom", "?APL:JobTo", "?APL:ReportTitle"}}},
    {"UpdateAPRetInvoice", {true, {"EIP:blanker", "EIP:RecInvNumber", "?APIB:ChangeOrder", "?APIB:CheckNo", "?APIB:CheckingAccount", "?APIB:CostCode", "?APIB:Description", "?APIB:HoldReason", "?APIB:InvoiceNo", "?APIB:JobID", "?APIB:PurchaseOrderID", "?BackChargeAccount", "?BackChargeCostCode", "?BackChargeJob"}}},
    {"UpdateAPSubInvoice", {true, {"?APIB:ChangeOrder", "?APIB:CheckNo", "?APIB:CheckingAccount", "?APIB:CostCode", "?APIB:Description", "?APIB:HoldReason", "?APIB:InvoiceNo", "?APIB:JobID", "?APIB:PurchaseOrderID", "?APIB:SPAccount", "?BackChargeAccount", "?BackChargeCostCode", "?BackChargeJob"}}},
    {"UpdateAPSubLimits", {true, {"?APL:CostCodeFrom", "?APL:CostCodeTo", "?APL:JobFrom", "?APL:JobTo", "?APL:LabelFormat", "?APL:ReportTitle"}}},
    {"UpdateAPTaxReportLimits", {true, {"?APL:JobFrom", "?APL:JobTo", "?APL:ReportTitle"}}},
    {"UpdateAPVendor", {true, {"?APV:APAccount", "?APV:Address", "?APV:Address2", "?APV:AutoCarrier", "?APV:AutoPolicy", "?APV:City", "?APV:Contact", "?APV:CustomerAccount", "?APV:DBAName", "?APV:DefaultAccount", "?APV:DefaultCreditCard", "?APV:DiscountTerms", "?APV:DueTerms", "?APV:Email", "?APV:ExLiabCarrier", "?APV:ExLiabPolicy", "?APV:Extension", "?APV:ExternalID", "?APV:Fax", "?APV:LiabCarrier", "?APV:LiabPolicy", "?APV:Phone", "?APV:SPAccount", "?APV:State", "?APV:UD1", "?APV:UD10", "?APV:UD11", "?APV:UD12", "?APV:UD13", "?APV:UD14", "?APV:UD15", "?APV:UD2", "?APV:UD3", "?APV:UD4", "?APV:UD5", "?APV:UD6", "?APV:UD7", "?APV:UD8", "?APV:UD9", "?APV:VendorName", "?APV:WCompCarrier", "?APV:WCompPolicy", "?APV:WebSite", "?APV:Zip", "?InvoiceJobLimit", "?LOC:POSearchString", "?SearchText", "?USD:U1", "?USD:U10", "?USD:U11", "?USD:U12", "?USD:U13", "?USD:U14", "?USD:U15", "?USD:U2", "?USD:U3", "?USD:U4", "?USD:U5", "?USD:U6", "?USD:U7", "?USD:U8", "?USD:U9"}}},
    {"UpdateAPVendorListLimits", {true, {"?APL:JobFrom", "?APL:NameFrom", "?APL:NameTo", "?APL:ReportTitle"}}},
    {"UpdateAPVoid", {true, {"?APVD:VoidReason"}}},
    {"UpdateGSTPSTLimits", {true, {"?APL:ReportTitle"}}},
    {"UpdatePODetail", {true, {"?POD:Account", "?POD:ChangeOrder", "?POD:CostCategory", "?POD:CostCode", "?POD:Description", "?POD:EquipmentID", "?POD:ItemID", "?POD:JobID", "?POD:UnitName", "?POD:VendorCatalogID"}}},
    {"UpdatePOListLimits", {true, {"?POL:CostCodeFrom", "?POL:CostCodeTo", "?POL:EQFrom", "?POL:EQTo", "?POL:JobFrom", "?POL:JobTo", "?POL:POFrom", "?POL:POTo", "?POL:ReportTitle"}}},
    {"UpdatePOMaster", {true, {"?EnteredVendor", "?POM:DefaultJob", "?POM:FOB", "?POM:PONumber", "?POM:PreparedBy", "?POM:ShipToJob", "?POM:ShipToProvince", "?POM:ShipVia", "?POM:Terms"}}},
    {"UpdatePOMasterImport", {true, {"?JCL:NameFrom", "?JCL:NameTo", "?JCL:ReportTitle"}}},
    {"UpdatePOMasterSaved", {true, {"?EnteredVendor", "?POM:DefaultJob", "?POM:FOB", "?POM:PONumber", "?POM:PreparedBy", "?POM:ShipToJob", "?POM:ShipVia", "?POM:Terms"}}},
    {"UpdatePRDDepVendor", {true, {"?PRDD:BankName"}}},
    {"UpdateRemitTo", {true, {"?ARS:Address1", "?ARS:Address2", "?ARS:City", "?ARS:Extension", "?ARS:Name", "?ARS:Phone", "?ARS:State", "?ARS:Zip"}}},
};
// text-case keys and the case of a key with no stored case
const std::map<std::string_view, std::pair<std::vector<std::string_view>, CaseRule>> kCases{
    {"EnterShipToAddress", {{"POM:ShipToAddress1", "POM:ShipToAddress2", "POM:ShipToCity", "POM:ShipToContact", "POM:ShipToInst", "POM:ShipToName", "POM:ShipVia"}, CaseRule::Entry}},
    {"GetHandcheckInfo", {{"APIB:CheckNo"}, CaseRule::Entry}},
    {"HoldPayment", {{"API:HoldReason"}, CaseRule::Entry}},
    {"UpdateAPAgingLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateAPAsOfLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateAPBatch", {{"APB:Description"}, CaseRule::Def}},
    {"UpdateAPDetail", {{"APDB:Description"}, CaseRule::Entry}},
    {"UpdateAPInv", {{"APIB:CheckNo", "APIB:Description", "APIB:HoldReason", "APIB:InvoiceNo", "APIB:Terms"}, CaseRule::Entry}},
    {"UpdateAPInvImport", {{"ReportTitle"}, CaseRule::Entry}},
    {"UpdateAPPaySelect", {{"API:HoldReason"}, CaseRule::Entry}},
    {"UpdateAPProofLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateAPRetInvoice", {{"APIB:CheckNo", "APIB:Description"}, CaseRule::Entry}},
    {"UpdateAPSubInvoice", {{"APIB:CheckNo", "APIB:Description", "APIB:HoldReason", "APIB:InvoiceNo", "APIB:PurchaseOrderID"}, CaseRule::Entry}},
    {"UpdateAPSubLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateAPTaxReportLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateAPVendor", {{"APV:Address", "APV:Address2", "APV:AutoCarrier", "APV:AutoPolicy", "APV:Category", "APV:City", "APV:Contact", "APV:DBAName", "APV:DiscountTerms", "APV:DueTerms", "APV:ExLiabCarrier", "APV:ExLiabPolicy", "APV:LiabCarrier", "APV:LiabPolicy", "APV:UD1", "APV:UD2", "APV:UD3", "APV:UD4", "APV:UD5", "APV:UD6", "APV:UD7", "APV:UD8", "APV:UD9", "APV:UD10", "APV:UD11", "APV:UD12", "APV:UD13", "APV:UD14", "APV:UD15", "APV:VendorName", "APV:WCompCarrier", "APV:WCompPolicy"}, CaseRule::Entry}},
    {"UpdateAPVendorListLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdateGSTPSTLimits", {{"ReportTitle"}, CaseRule::Def}},
    {"UpdatePODetail", {{"POD:Description", "POD:VendorCatalogID"}, CaseRule::Entry}},
    {"UpdatePOListLimits", {{"ReportTitle"}, CaseRule::Entry}},
    {"UpdatePOMaster", {{"POM:FOB", "POM:PONumber", "POM:PreparedBy", "POM:Terms"}, CaseRule::Entry}},
    {"UpdatePOMasterImport", {{"ReportTitle"}, CaseRule::Entry}},
    {"UpdatePOMasterSaved", {{"POM:FOB", "POM:PONumber", "POM:PreparedBy", "POM:Terms"}, CaseRule::Entry}},
    {"UpdateRemitTo", {{"ARS:Address1", "ARS:Address2", "ARS:City", "ARS:Name"}, CaseRule::Cap}},
};
// The history key expected for a window; one without a row must report HistoryKey::None. This does
// not follow from kRemembered. The windows that commit on OK there all have a row here, but
// UpdateAPLien, UpdateAPSubRev, UpdatePaymentDistribution and UpdatePOReconcile have a history key
// and no remembered entries. Adding a window to one table therefore says nothing about the other,
// and both need a decision.
const std::map<std::string_view, HistoryKey> kHistory{
    {"Preview1099Int", HistoryKey::H},
    {"Preview1099Misc", HistoryKey::H},
    {"Preview1099Nec", HistoryKey::H},
    {"ReconcilePODetail", HistoryKey::Grave},
    {"ReconcilePODetail1", HistoryKey::Grave},
    {"UpdateAPAgingLimits", HistoryKey::Quote},
    {"UpdateAPAsOfLimits", HistoryKey::Quote},
    {"UpdateAPBatch", HistoryKey::Quote},
    {"UpdateAPCheckRegisterLimits", HistoryKey::Quote},
    {"UpdateAPDetail", HistoryKey::Grave},
    {"UpdateAPHist", HistoryKey::H},
    {"UpdateAPInv", HistoryKey::Grave},
    {"UpdateAPInvImport", HistoryKey::Quote},
    {"UpdateAPInvPmt", HistoryKey::H},
    {"UpdateAPLien", HistoryKey::H},
    {"UpdateAPPaymentLimits", HistoryKey::Quote},
    {"UpdateAPPaySelect", HistoryKey::Quote},
    {"UpdateAPProofLimits", HistoryKey::Quote},
    {"UpdateAPRetInvoice", HistoryKey::Grave},
    {"UpdateAPSubInvoice", HistoryKey::Grave},
    {"UpdateAPSubLimits", HistoryKey::Quote},
    {"UpdateAPSubRev", HistoryKey::Quote},
    {"UpdateAPTaxReportLimits", HistoryKey::Quote},
    {"UpdateAPVendor", HistoryKey::Grave},
    {"UpdateAPVendorListLimits", HistoryKey::Quote},
    {"UpdateAPVoid", HistoryKey::Quote},
    {"UpdateGSTPSTLimits", HistoryKey::Quote},
    {"UpdatePaymentDistribution", HistoryKey::Quote},
    {"UpdatePODetail", HistoryKey::Quote},
    {"UpdatePOListLimits", HistoryKey::Quote},
    {"UpdatePOMaster", HistoryKey::Quote},
    {"UpdatePOMasterImport", HistoryKey::Quote},
    {"UpdatePOMasterSaved", HistoryKey::Quote},
    {"UpdatePOReconcile", HistoryKey::Quote},
    {"UpdatePRDDepVendor", HistoryKey::H},
    {"UpdateRemitTo", HistoryKey::Quote},
};
// position saved under the procedure's name
const std::set<std::string_view> kSavesPosition{
    "APPaySelect", "BrowseAPAgingLimits", "BrowseAPAsOfLimits", "BrowseAPBatch",
    "BrowseAPCheckRegisterLimits", "BrowseAPInvoiceVoid", "BrowseAPProofLimits", "BrowseAPSubLimits",
    "BrowseAPSubRev", "BrowseAPTaxReportLimits", "BrowseAPVendor", "BrowseAPVendorAlias",
    "BrowseAPVendorListLimits", "BrowseAPVoid", "BrowseErrQue", "BrowseGSTPSTLimits", "BrowsePOListLimits",
    "BrowsePOMaster", "BrowsePOMasterNew", "BrowsePOReconcile", "BrowsePriorityQ", "CheckingAccountSetup",
    "CheckOptions", "DateChangeLimits", "DeactivateVendors", "DuplicatePO", "ImportAPInv", "ImportPOMaster",
    "LimitLienDelete", "LimitLienWaivers", "LimitPrintPOs", "LookupAPLien", "MagneticMediaDialog",
    "PickPOMaster", "Preview1099Int", "Preview1099Misc", "Preview1099Nec", "Print1099Setup", "PrintAPAgingFM",
    "PrintAPCheckFM", "PrintAPLienReleaseFM", "PrintPOListFM", "PrintPurchaseOrder", "PrintVendorListFM",
    "RecalcYTD", "ReconcilePODetail", "ReconcilePODetail1", "SearchAPVendor", "SearchPOMaster",
    "UpdateAPAgingLimits", "UpdateAPAsOfLimits", "UpdateAPBatch", "UpdateAPCheckRegisterLimits",
    "UpdateAPDetail", "UpdateAPHist", "UpdateAPInv", "UpdateAPInvImport", "UpdateAPInvPmt", "UpdateAPLien",
    "UpdateAPPaymentLimits", "UpdateAPPaySelect", "UpdateAPProofLimits", "UpdateAPRetInvoice",
    "UpdateAPSubInvoice", "UpdateAPSubLimits", "UpdateAPSubRev", "UpdateAPTaxReportLimits", "UpdateAPVendor",
    "UpdateAPVendorListLimits", "UpdateAPVoid", "UpdateGSTPSTLimits", "UpdatePODetail", "UpdatePOListLimits",
    "UpdatePOMaster", "UpdatePOMasterImport", "UpdatePOMasterSaved", "UpdatePOReconcile",
};
// of those, not placed at StartX, StartY first
const std::set<std::string_view> kNotPlacedAtStart{
    "BrowseErrQue", "LimitLienDelete", "MagneticMediaDialog", "PrintAPAgingFM", "PrintAPLienReleaseFM",
    "PrintPOListFM", "PrintPurchaseOrder", "PrintVendorListFM", "RecalcYTD", "UpdateAPHist",
};
// restore the saved position whatever PreserveWindowLocations
const std::set<std::string_view> kAlwaysRestores{
    "BrowseErrQue", "LimitLienDelete", "MagneticMediaDialog", "Print1099Setup", "RecalcYTD", "UpdateAPHist",
    "UpdatePOMaster", "UpdatePOMasterSaved",
};
// OpenMax opens them MaxHeight tall
const std::set<std::string_view> kFullHeight{
    "APPaySelect", "BrowseAPBatch", "BrowseAPInvoiceVoid", "BrowseAPSubRev", "BrowseAPVendor",
    "BrowseAPVendorAlias", "BrowseAPVoid", "BrowsePOListLimits", "BrowsePOMaster", "BrowsePOMasterNew",
    "BrowsePOReconcile", "CheckOptions", "DeactivateVendors", "LimitLienWaivers", "LookupAPLien",
    "Print1099Setup", "SearchAPVendor", "SearchPOMaster",
};
// size limits: -1 the designed width, else that width
const std::map<std::string_view, int> kMaxWidth{
    {"APPaySelect", -1},
    {"BrowseAPAgingLimits", -1},
    {"BrowseAPAsOfLimits", -1},
    {"BrowseAPBatch", 2000},
    {"BrowseAPCheckRegisterLimits", -1},
    {"BrowseAPInvoiceVoid", -1},
    {"BrowseAPSubLimits", -1},
    {"BrowseAPSubRev", -1},
    {"BrowseAPTaxReportLimits", -1},
    {"BrowseAPVendor", -1},
    {"BrowseAPVendorAlias", -1},
    {"BrowseAPVendorListLimits", -1},
    {"BrowseAPVoid", -1},
    {"BrowsePOListLimits", -1},
    {"BrowsePOMaster", -1},
    {"BrowsePOMasterNew", -1},
    {"BrowsePOReconcile", -1},
    {"CheckOptions", -1},
    {"DeactivateVendors", -1},
    {"ImportAPInv", 1000},
    {"ImportPOMaster", 1000},
    {"LimitLienWaivers", -1},
    {"LookupAPLien", -1},
    {"PickPOMaster", -1},
    {"Print1099Setup", -1},
    {"ReconcilePODetail", -1},
    {"SearchAPVendor", -1},
    {"SearchPOMaster", -1},
    {"UpdateAPInv", -1},
    {"UpdateAPInvImport", -1},
    {"UpdateAPSubRev", -1},
    {"UpdateAPVendor", -1},
    {"UpdateAPVoid", -1},
    {"UpdatePOMaster", -1},
    {"UpdatePOMasterImport", -1},
    {"UpdatePOMasterSaved", -1},
    {"UpdatePOReconcile", -1},
};
// a resizer besides every window with size limits or a full-height opening
const std::set<std::string_view> kResizerAlso{
    "BrowseAPProofLimits", "BrowseGSTPSTLimits", "Preview1099Int", "Preview1099Misc", "Preview1099Nec",
    "PrintAPCheckFM", "UpdateAPBatch", "UpdateAPHist", "UpdateAPLien", "UpdateAPRetInvoice",
    "UpdateAPSubLimits", "UpdateAPVendorListLimits", "UpdatePRDDepVendor", "UpdateRemitTo",
};
// Enter-key navigation on
const std::set<std::string_view> kEnterNavigation{
    "APCheckReprintWindow", "APPaySelect", "APRemakeBankFile", "BrowseAPInvoiceVoid", "CheckOptions",
    "DateChangeLimits", "DeactivateVendors", "DuplicatePO", "EFTPaperWindow", "GetHandcheckInfo",
    "LimitPrintPOs", "MagneticMediaDialog", "ReconcilePODetail", "ReconcilePODetail1", "SearchAPVendor",
    "SearchPOMaster", "UpdateAPAgingLimits", "UpdateAPAsOfLimits", "UpdateAPBatch",
    "UpdateAPCheckRegisterLimits", "UpdateAPDetail", "UpdateAPHist", "UpdateAPInv", "UpdateAPInvImport",
    "UpdateAPInvPmt", "UpdateAPPaymentLimits", "UpdateAPPaySelect", "UpdateAPProofLimits",
    "UpdateAPRetInvoice", "UpdateAPSubInvoice", "UpdateAPSubLimits", "UpdateAPSubRev",
    "UpdateAPTaxReportLimits", "UpdateAPVendor", "UpdateAPVendorListLimits", "UpdateAPVoid",
    "UpdateGSTPSTLimits", "UpdatePaymentDistribution", "UpdatePODetail", "UpdatePOListLimits",
    "UpdatePOMaster", "UpdatePOMasterImport", "UpdatePOMasterImportItem", "UpdatePOMasterSaved",
    "UpdatePOReconcile", "UpdateRemitTo",
};
// no field navigator at all
const std::set<std::string_view> kNoNavigator{
    "GetBatchNumber", "RecalcYTD",
};

// Compares in both directions. The first loop finds listed windows that kHelp lacks, the second
// finds kHelp windows that are not listed, so the two sets of names must be equal. To add a
// window, give it a kHelp row first, then a row in each other table where it differs from the
// default; the side tables are consulted only for names that kHelp holds.
TEST(WindowFurniture, EveryWindowCarriesItsTabledFurniture) {
  // Holds views, not copies, so the procedure names must stay alive after the first loop ends,
  // because the second loop still searches this set.
  std::set<std::string_view> seen;
  for (const auto& w : AllWindowFurniture()) {
    seen.insert(w.procedure);
    // An EXPECT, so the loop goes on and one run reports all the windows that have no kHelp row.
    // The name is added to the message because no trace is set in this loop.
    EXPECT_TRUE(kHelp.count(w.procedure)) << w.procedure << " is no window of the module";
  }
  // Walks the expected windows and rebuilds each record from the tables. The keys have exact case,
  // so a window spelled differently in a side table would be treated as absent there and given
  // that table's default.
  for (const auto& [name, help] : kHelp) {
    // Adds the window's name to any failure within this pass of the loop, so the many plain
    // comparisons below need not repeat it. It is dropped at the end of the pass, before the next
    // window begins.
    SCOPED_TRACE(std::string(name));
    // Ends the whole test at the first window that is not listed, because the next line
    // dereferences the lookup's result. Later windows are then not compared until this one is
    // present.
    ASSERT_TRUE(seen.count(name));
    // Fetches the record through FurnitureFor instead of keeping it from the first loop, so the
    // lookup itself is exercised once for each window in kHelp.
    const WindowFurniture& w = *FurnitureFor(name);
    EXPECT_EQ(w.helpTopic, help);
    // One search serves the three checks that follow. Reaching end() means the window remembers
    // nothing, which stands for false, false and an empty list.
    const auto rem = kRemembered.find(name);
    // Depends on the row being there, not on its list having names. UpdateAPHist has the row
    // {true, {}}, so it must report remembersEntries as true while its list of entries is empty.
    EXPECT_EQ(w.remembersEntries, rem != kRemembered.end());
    // The test against end() has to come first: && stops there for a window without a row, and
    // reading rem->second would otherwise go through the end iterator. APPaySelect has a row whose
    // flag is false, so it remembers entries but does not commit on OK.
    EXPECT_EQ(w.commitOnOk, rem != kRemembered.end() && rem->second.first);
    // Vectors compare element by element, so order counts as well as content. For UpdateAPVendor
    // "?APV:UD10" comes before "?APV:UD2"; sorting the list by number would fail. The empty vector
    // is written with its type because bare braces cannot stand as an operand of the conditional
    // operator.
    EXPECT_EQ(w.rememberedEntries, rem == kRemembered.end() ? std::vector<std::string_view>{} : rem->second.second);
    const auto cases = kCases.find(name);
    // Order matters here too, and it need not match the remembered entries: for UpdateAPVendor
    // these keys run UD1, UD2 and on to UD9, UD10, whereas the remembered names put UD10 straight
    // after UD1. The keys also carry no leading "?", so a name cannot be copied unchanged from one
    // table to the other.
    EXPECT_EQ(w.caseKeys, cases == kCases.end() ? std::vector<std::string_view>{} : cases->second.first);
    // A window without text-case keys must say None, not Def. UpdateAPBatch has a row and gives
    // Def; UpdateAPCheckRegisterLimits remembers a report title but has no row in kCases, so None
    // is expected.
    EXPECT_EQ(w.emptyCase, cases == kCases.end() ? CaseRule::None : cases->second.second);
    // count guards at, which throws std::out_of_range for a missing key. The [] operator is no
    // substitute, since it may insert and so does not exist for a const map.
    EXPECT_EQ(w.historyKey, kHistory.count(name) ? kHistory.at(name) : HistoryKey::None);
    // A set's count is 0 or 1, so comparing it with 1 gives a bool to set against the flag.
    EXPECT_EQ(w.savesPosition, kSavesPosition.count(name) == 1);
    // Derived from two sets. APPaySelect saves its position and is no exception, so true;
    // PrintAPAgingFM saves it but is an exception, so false; UpdateRemitTo saves none, so false
    // whatever the second set says. A window that starts to save its position is therefore
    // expected at the start too, unless it is also added to kNotPlacedAtStart.
    EXPECT_EQ(w.placedAtStart, kSavesPosition.count(name) == 1 && !kNotPlacedAtStart.count(name));
    EXPECT_EQ(w.alwaysRestores, kAlwaysRestores.count(name) == 1);
    EXPECT_EQ(w.fullHeight, kFullHeight.count(name) == 1);
    // 0 marks a window without size limits, which is why a missing row must not be read as -1.
    // DeactivateVendors gives -1, ImportAPInv gives 1000, and UpdateAPBatch, which has no row,
    // gives 0.
    EXPECT_EQ(w.maxWidth, kMaxWidth.count(name) ? kMaxWidth.at(name) : 0);
    // Any one of the three tables is enough. ImportAPInv gets its resizer from its width of 1000,
    // UpdateRemitTo from kResizerAlso while its maxWidth stays 0. As the tables stand, the names
    // in kFullHeight are in kMaxWidth as well, so the middle term decides a result only for a
    // full-height window that has no width row.
    EXPECT_EQ(w.resizer, kResizerAlso.count(name) || kFullHeight.count(name) || kMaxWidth.count(name));
    // The table lists exceptions, so the test is inverted: absence means true. Names must match in
    // full, so GetBatchNumber has no navigator while GetBatchNumber2 has one.
    EXPECT_EQ(w.hasNavigator, !kNoNavigator.count(name));
    // Here absence means false, the opposite of the navigator check above. The two settings are
    // independent: UpdatePRDDepVendor is expected to have a navigator but no Enter-key navigation.
    EXPECT_EQ(w.enterNavigation, kEnterNavigation.count(name) == 1);
  }
}

// Guards the remembered entries by field name, separately from kRemembered. If one of the four
// names were added both to a window and to its expected row, the table test would still pass and
// this one would fail.
TEST(WindowFurniture, NeverRemembersBankOrTaxNumbers) {
  // Runs over the stored records and not over the expectation tables, so a newly listed window is
  // covered without any change here. The comparison is of whole names with exact case, including
  // the "?"; another field that must stay out of the remembered entries has to be added to the
  // inner list.
  for (const auto& w : AllWindowFurniture())
    for (auto name : w.rememberedEntries)
      for (auto secret : {"?PRDD:Account", "?PRDD:Routing", "?APV:FederalID", "?TransmitterCode"})
        EXPECT_NE(name, secret) << w.procedure;
  // States the full list for this window, so remembering any further field fails here even if its
  // name is not among the four above. A field added on purpose has to be entered both here and in
  // kRemembered.
  EXPECT_EQ(FurnitureFor("UpdatePRDDepVendor")->rememberedEntries,
            (std::vector<std::string_view>{"?PRDD:BankName"}));
}

}  // namespace
}  // namespace twkap
