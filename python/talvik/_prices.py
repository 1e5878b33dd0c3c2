"""Prices as Python objects: what Grouper.price gives (Price, each of its
PriceComponent and NoPrice reasons), and the TariffsError of a tariff set
with faults. Amounts are decimal.Decimal, exact as the set's minor units,
never floats."""

import json
from dataclasses import dataclass
from decimal import Decimal
from typing import NamedTuple, Optional


class TariffFault(NamedTuple):
    """One fault of a tariff set: the file (or folder), the line from 1 (0
    for a fault of the file as a whole) and what is wrong there."""
    file: str
    line: int
    reason: str

    def __str__(self):
        if self.line == 0:
            return f"{self.file}: {self.reason}"
        return f"{self.file}:{self.line}: {self.reason}"


class TariffsError(RuntimeError):
    """A tariff set that cannot price, with every one of its faults
    (.faults, each a TariffFault) and its folder (.folder)."""

    def __init__(self, folder, faults):
        self.folder = folder
        self.faults = [TariffFault(*fault) for fault in faults]
        count = len(self.faults)
        lines = [f"the tariff set {folder} has {count} fault{'' if count == 1 else 's'}, "
                 "so it cannot price:"]
        lines += [f"  {fault}" for fault in self.faults]
        super().__init__("\n".join(lines))


@dataclass(frozen=True)
class PriceComponent:
    """One part of a price: its kind ("base", "short stay", "excess days",
    "unbundled", "provider factor"), the HRG it prices (None for the provider
    factor), the named values it is worked out from as the price's JSON
    writes them (amounts as "250.00", counts as "12"), its arithmetic in
    words and its amount."""
    kind: str
    hrg: Optional[str]
    inputs: dict
    arithmetic: str
    amount: Decimal


@dataclass(frozen=True)
class NoPrice:
    """Why a record has no price: the reason's name ("error-group",
    "unpriced-hrg", "no-row-on-date", "no-factor", ...) and its message."""
    reason: str
    message: str


@dataclass(frozen=True)
class Price:
    """The price of one grouped record: the setting, date and provider it was
    priced on (None where none applied), its components, and their total in
    the set's currency; or no total (None) and the reasons, never a silent
    zero. `why` is the price on one line, the "Price.Why" cell of
    `talvik group --format csv --tariffs --explain`."""
    currency: str
    setting: Optional[str]
    date: Optional[str]
    provider: Optional[str]
    total: Optional[Decimal]
    components: tuple
    reasons: tuple
    why: str

    @property
    def priced(self):
        return self.total is not None


def price_from_json(text, why):
    """The Price of the "Price" member the command writes with --explain."""
    member = json.loads(text)
    components = tuple(
        PriceComponent(kind=part["Kind"], hrg=part.get("HRG"), inputs=dict(part.get("Inputs", {})),
                       arithmetic=part.get("Arithmetic", ""), amount=Decimal(part["Amount"]))
        for part in member.get("Components", []))
    reasons = tuple(NoPrice(reason=entry["Reason"], message=entry["Message"])
                    for entry in member.get("Reasons", []))
    total = member.get("Total")
    return Price(currency=member["Currency"], setting=member.get("Setting"),
                 date=member.get("Date"), provider=member.get("Provider"),
                 total=None if total is None else Decimal(total), components=components,
                 reasons=reasons, why=why)
