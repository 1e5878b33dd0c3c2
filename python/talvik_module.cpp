// The talvik._talvik extension: the C++ half of talvik.Grouper, under the
// same name.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "grouper.h"
#include "host/tables/whole_number_items.h"

PYBIND11_MODULE(_talvik, module) {
  using talvik::python::Grouper;
  module.doc() = "Talvik's grouper for Python; use the talvik package rather than this module";
  // Every method is talvik.Grouper's own (hence the "_"): its public methods,
  // in Python, take and give Python's values.
  py::class_<Grouper>(module, "Grouper")
      .def(py::init<std::string, bool, std::string, std::string>(), py::arg("directory"),
           py::arg("allow_damaged_tables"), py::arg("tariffs"), py::arg("date_column"))
      .def("_preparation", &Grouper::preparation)
      .def("_group_json", &Grouper::groupJson, py::arg("request"))
      .def("_explain_json", &Grouper::explainJson, py::arg("request"))
      .def("_schema_json", &Grouper::schemaJson)
      .def("_mode_names", &Grouper::modeNames)
      .def("_tariff_faults", &Grouper::tariffFaults)
      .def("_single_tariff_period", &Grouper::singleTariffPeriod)
      .def("_price_json", &Grouper::priceJson, py::arg("request"))
      .def("_group_rows", &Grouper::groupRows);
  module.def(
      "_whole_number_items",
      [] {
        const auto items = talvik::host::WholeNumberItems();
        return std::vector<std::string>(items.begin(), items.end());
      },
      "The output items whose values are whole numbers");
}
