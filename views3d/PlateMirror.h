// The plate view as the plate list and the main window keep it in step: its
// own copy of every plate's placement, in plate order. The view implements
// it; tests hand a plain one to the code that mirrors the list.
#pragma once

// What the view lets the user change with the mouse.
struct PlatePlacement
{
    double u = 0.0, v = 0.0, roll = 0.0, hFov = 0.0;
};

class PlateMirror
{
public:
    virtual unsigned int PlateCount() const = 0;
    // Appends a plate with the view's defaults.
    virtual void AddPlate() = 0;
    // Ignored for an index not below the count.
    virtual void SetPlate(unsigned int i, double u, double v, double roll, double hFov, double multiply,
                          double gamma, double aspect) = 0;
    // Drops plate i, the later ones moving up.
    virtual void RemovePlate(unsigned int i) = 0;
    // The plate the list has selected, -1 for none.
    virtual int CurrentPlate() const = 0;
    // Plate i's placement; false for an index not below the count.
    virtual bool Placement(unsigned int i, PlatePlacement& out) const = 0;

protected:
    ~PlateMirror() = default;
};
