import QtQuick 2.15

// A longitude of a route table ("012°34.567'E"), edited as the latitude is.
RoutesLatEdit {
    mask: "000°00.000"
    degreeDigits: 3
    positive: "E"
    negative: "W"
    role: "lonRole"
}
