// The text the simulator sends when it is given none (Q1SIM is no real call sign:
// the Q block is never given to stations).
#pragma once

#include <string_view>

namespace sim {

inline constexpr std::string_view kSampleText =
    "RYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY\n"
    "CQ CQ CQ DE Q1SIM Q1SIM Q1SIM\n"
    "CQ CQ CQ DE Q1SIM Q1SIM Q1SIM PSE K\n"
    "\n"
    "ZCZC 042\n"
    "BOLLETTINO METEO PER LA NAVIGAZIONE DEL 20/12 ORE 12:00 UTC\n"
    "MAR LIGURE: VENTI DA NORD-OVEST FORZA 4-5, MARE MOSSO.\n"
    "TIRRENO CENTRALE: VENTI DA OVEST FORZA 3, MARE POCO MOSSO.\n"
    "PRESSIONE 1018 HPA IN AUMENTO, VISIBILITA' BUONA (10 KM).\n"
    "NNNN\n"
    "\n"
    "WEATHER: WIND NW 15 KT, SEA 1.5 M, TEMP +12 C.\n"
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n"
    "SEGNALE RST 599, QTH ROMA, NOME MARIO. GRAZIE E 73 A TUTTI.\n"
    "Q1SIM DE Q1SIM SK\n";

}  // namespace sim
