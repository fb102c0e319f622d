#pragma once

// Told of a mouse wheel turned over a VmTableListBox, instead of the box scrolling.
class VmTableListBoxListener
{
public:
    virtual ~VmTableListBoxListener() = default;
    virtual void boxScrolled(float deltaY) = 0;
};
