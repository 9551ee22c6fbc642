#pragma once
// TPessoas: the business-object base of person and company tables (customers,
// suppliers, salespeople, users...), with their name, document, bank and
// photo columns.
//
// The photo is drawn through two interfaces implemented by the screens layer:
// IBitmap (the caller's picture) and IImageLists (the shared image lists, made
// at start-up after the main data module and registered with SetImageLists).
#include <memory>
#include <string>

#include "rtl/Variant.h"
#include "uAddrBizObj.h"

namespace brevanto {

// A picture a screen hands in to receive a photo.
class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Loads the picture from the bytes of a photo column.
    virtual void LoadFromBytes(const std::string& dados) = 0;
};

// The process-wide shared image lists of the screens layer.
class IImageLists {
public:
    virtual ~IImageLists() = default;
    // Draws picture `indice` of the list of users without photo
    // (imgSemFotoUsuario) into the bitmap, which takes the list's size.
    virtual void GetBitmapSemFotoUsuario(int indice, IBitmap& bitmap) = 0;
};

// The registered image lists; null until the screens layer registers them.
std::shared_ptr<IImageLists> ImageLists();
void SetImageLists(std::shared_ptr<IImageLists> lists);

class TPessoas : public TAddrBizObj {
public:
    // Sets the after-open handler of qryDados that puts the edit masks on the
    // document columns: "ACGC" gets "99.999.999/9999-99;0;_" and "ACPF"
    // "999.999.999-99;0;_" (the stored value keeps the digits only).
    TPessoas(db::Database* database, db::Transaction* transaction);

    // Every person module provides these.
    virtual rtl::Variant GetCodigo() = 0;
    virtual std::string GetNome() = 0;
    virtual void SetCodigo(const rtl::Variant& valor) = 0;
    virtual void SetNome(const std::string& valor) = 0;

    // Text columns "ARazaoSocial", "AFantasia", "AApelido", "ATipo", "ACGC",
    // "ACGF", "ACPF", "ARG", "Observacoes", "ACodBanco", "AAgencia", "AConta".
    virtual void SetRazaoSocial(const std::string& valor);
    virtual std::string GetRazaoSocial();
    virtual void SetFantasia(const std::string& valor);
    virtual std::string GetFantasia();
    virtual void SetApelido(const std::string& valor);
    virtual std::string GetApelido();
    virtual void SetTipo(const std::string& valor);
    virtual std::string GetTipo();
    virtual void SetCGC(const std::string& valor);
    virtual std::string GetCGC();
    virtual void SetCGF(const std::string& valor);
    virtual std::string GetCGF();
    virtual void SetCPF(const std::string& valor);
    virtual std::string GetCPF();
    virtual void SetRG(const std::string& valor);
    virtual std::string GetRG();
    virtual void SetObservacoes(const std::string& valor);
    virtual std::string GetObservacoes();
    virtual void SetCodBanco(const std::string& valor);
    virtual std::string GetCodBanco();
    virtual void SetAgencia(const std::string& valor);
    virtual std::string GetAgencia();
    virtual void SetConta(const std::string& valor);
    virtual std::string GetConta();

    // Draws the row's photo (blob "GFoto") into the bitmap; a row without one
    // gets picture 0 of the image list of users without photo (nothing is
    // drawn when no image lists are registered).
    virtual void CarregarFoto(IBitmap& bitmap);

    // Writes "AContato".
    void SetContato(const std::string& valor);

protected:
    // The after-open handler of qryDados (edit masks).
    void qryDadosAfterOpen(db::TDataSet& dataSet);

private:
    void Montar();
};

}  // namespace brevanto
